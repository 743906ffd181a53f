#pragma once

#include <QString>

// Sends the drawer command of the settings to the drawer's port: a serial port through
// QSerialPort at the given baud rate, or a parallel/character device written as a file. The
// port is opened for each command and closed after the write. Returns whether the bytes were
// sent (a drawer that got them may still stay shut); `error` says why not.
namespace DrawerPort {

bool send(const QString &port, const QString &baud, const QString &command, QString *error);

} // namespace DrawerPort
