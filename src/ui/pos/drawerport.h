#pragma once

#include <QByteArray>
#include <QString>

// Sends the drawer command of the settings to the drawer's port: a serial port through
// QSerialPort at the given baud rate, or a parallel/character device written as a file. The
// port is opened for each command and closed after the write. Returns whether the bytes were
// sent (a drawer that got them may still stay shut); `error` says why not.
namespace DrawerPort {

bool send(const QString &port, const QString &baud, const QString &command, QString *error);

// The writers the drawer, the receipt printer and the customer display share. Each opens the
// port, writes all of `bytes` within `timeoutMs` and closes it; false with `error` (Chinese)
// when the port cannot be opened or the bytes did not leave in time, so a printer that is off
// or out of paper never holds the till.
// A serial port: "COM1".."COM256" or a serial device under /dev/ (/dev/ttyUSB0).
bool writeSerial(const QString &port, const QString &baud, const QByteArray &bytes, int timeoutMs,
                 QString *error);
// A device written as a file: "LPT1".."LPT4" or a device under /dev/ (/dev/usb/lp0); never
// created or truncated.
bool writeDevice(const QString &port, const QByteArray &bytes, int timeoutMs, QString *error);

} // namespace DrawerPort
