/*
 * Sends a byte payload to a cash drawer, receipt printer or display port, named either by a
 * COM/LPT name or by a device path. The public functions parse the name with Drawer::parsePort,
 * choose the serial writer or the file-like writer by the port's kind, and pass a timeout down to
 * it. send first turns the drawer command text into bytes with Drawer::evaluate and then uses a
 * fixed 2000 ms. Each writer opens the port, pushes all the bytes against a QDeadlineTimer and
 * closes the port again, so nothing is kept between calls. Every failure goes through fail, which
 * fills the optional error text and returns false.
 */
#include "drawerport.h"

#include "core/pos/drawer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>

#include <algorithm>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace DrawerPort {
namespace {

// The serial port's failure in the cashier's words (Qt's own text is English).
QString serialError(QSerialPort::SerialPortError e)
{
    // The values without their own wording fall through to the generic message, which carries the
    // enum's numeric value.
    switch (e) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("找不到该端口，请检查端口设置。");
    case QSerialPort::PermissionError:
        return QStringLiteral("没有使用该端口的权限，或端口正被其它程序使用。");
    case QSerialPort::OpenError:
        return QStringLiteral("端口已经打开，不能再次打开。");
    case QSerialPort::WriteError:
        return QStringLiteral("向端口写入数据失败。");
    case QSerialPort::TimeoutError:
        return QStringLiteral("向端口写入数据超时，请检查设备是否已接好、已开机。");
    case QSerialPort::ResourceError:
        return QStringLiteral("端口已不可用（设备可能已拔出）。");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("该端口不支持这样的设置（波特率）。");
    case QSerialPort::NoError:
    case QSerialPort::ReadError:
    case QSerialPort::UnknownError:
    case QSerialPort::NotOpenError:
        break;
    }
    // Reached by the four grouped values and by any value not listed, so every input gets a
    // message.
    return QStringLiteral("端口错误（代码%1）。").arg(int(e));
}

// error may be null, so the reason is stored only when the caller asked for it. The function
// always returns false, which lets callers write `return fail(...)` or `ok || fail(...)`.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool serialWrite(const QString &systemName, const QString &baud, const QByteArray &bytes, int timeoutMs,
                 QString *error)
{
    bool ok = false;
    // The baud text is trimmed before parsing, so " 9600 " gives 9600. A non-numeric, zero or
    // negative value is refused before the port is touched.
    const int rate = baud.trimmed().toInt(&ok);
    if (!ok || rate <= 0)
        return fail(error, QStringLiteral("波特率%1不正确。").arg(baud));
    // The port object belongs to this call only. It is opened write-only here and closed before
    // returning.
    QSerialPort serial(systemName);
    // Set before open; QSerialPort applies the rate when the port opens.
    serial.setBaudRate(rate);
    if (!serial.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("初始化COM端口失败：") + serialError(serial.error()));
    // The deadline starts after the open, so the time allowed covers only writing and draining,
    // not opening.
    QDeadlineTimer deadline(timeoutMs);
    // A short write, with fewer bytes accepted than given, counts as a failure without any
    // waiting.
    bool sent = serial.write(bytes) == bytes.size();
    // Drains the output buffer in slices, each wait getting only what is left of the deadline and
    // at least 1 ms. For example, with 2000 ms allowed and 1500 used, the next wait gets 500.
    while (sent && serial.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !serial.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) {
            sent = false;
            break;
        }
    }
    // When the loop stopped on the deadline without the port recording an error, error() is
    // NoError, so the timeout wording is used instead of the generic code.
    if (!sent)
        fail(error, QStringLiteral("向端口%1发送数据失败：").arg(systemName)
                        + serialError(serial.error() == QSerialPort::NoError ? QSerialPort::TimeoutError
                                                                             : serial.error()));
    // The result was settled above; closing only releases the port.
    serial.close();
    return sent;
}

bool deviceWrite(const QString &systemName, const QByteArray &bytes, int timeoutMs, QString *error)
{
#ifdef Q_OS_WIN
    // On Windows the write is one blocking QFile write, so timeoutMs has no effect there.
    Q_UNUSED(timeoutMs);
    QFile device(systemName);
    // Unbuffered, so the bytes go to the device on write rather than waiting in QFile's buffer.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, QStringLiteral("不能打开%1。").arg(systemName));
    const bool sent = device.write(bytes) == bytes.size();
    device.close();
    // True on a full write; otherwise fail supplies both the message and the false.
    return sent || fail(error, QStringLiteral("向%1写入数据失败。").arg(systemName));
#else
    // Opened as it is, never created or truncated, so a mistyped name changes no file; without
    // blocking, so a printer that takes nothing (off, out of paper) ends in the time allowed.
    const int fd = ::open(QFile::encodeName(systemName).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    // Any open failure ends here with the same message; errno is not passed on to the cashier.
    if (fd < 0)
        return fail(error, QStringLiteral("不能打开%1。").arg(systemName));
    // As on the serial path, only the writing is timed.
    QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    QString why;
    // Partial writes advance `done` until every byte is out. For example, 10 bytes with 4 accepted
    // leave 6 to retry from offset 4.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // A signal interrupted the call, so it is retried at once without waiting.
        if (n < 0 && errno == EINTR)
            continue;
        // Any error other than "would block" is final.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            why = QStringLiteral("向%1写入数据失败。").arg(systemName);
            break;
        }
        // Reached when write returned 0 or would block. It waits for the device to take more, but
        // only for what remains of the deadline.
        pollfd p{fd, POLLOUT, 0};
        const qint64 left = deadline.remainingTime();
        // A poll timeout (0), a poll error (negative), or the device reporting an error or hang-up
        // all end with the timeout message.
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0 || (p.revents & (POLLERR | POLLHUP))) {
            why = QStringLiteral("向%1写入数据超时，请检查设备是否已接好、已开机、有纸。").arg(systemName);
            break;
        }
    }
    ::close(fd);
    // An empty reason means every byte went out.
    return why.isEmpty() || fail(error, why);
#endif
}

} // namespace

bool writeSerial(const QString &portName, const QString &baud, const QByteArray &bytes, int timeoutMs,
                 QString *error)
{
    // All three public functions parse the name the same way, so one setting names the port for
    // each of them.
    const Drawer::Port port = Drawer::parsePort(portName);
    // A COM port by its number, or a serial device named by its path (a USB adapter).
    const bool serial = port.kind == Drawer::PortKind::Serial
                        || (port.kind == Drawer::PortKind::Parallel && port.number == 0);
    if (!serial)
        return fail(error, QStringLiteral("串口%1不可用：请选择 COM1 到 COM256 或 /dev/ 下的串口设备。")
                               .arg(portName.trimmed()));
    return serialWrite(port.systemName, baud, bytes, timeoutMs, error);
}

bool writeDevice(const QString &portName, const QByteArray &bytes, int timeoutMs, QString *error)
{
    const Drawer::Port port = Drawer::parsePort(portName);
    // Only parallel kinds reach the file writer, so a COM name is refused here even though
    // writeSerial takes it.
    if (port.kind != Drawer::PortKind::Parallel)
        return fail(error, QStringLiteral("设备%1不可用：请选择 LPT1 到 LPT4 或 /dev/ 下的设备（如 /dev/usb/lp0）。")
                               .arg(portName.trimmed()));
    return deviceWrite(port.systemName, bytes, timeoutMs, error);
}

// The command is evaluated first, so a bad command fails before any port is opened.
bool send(const QString &portName, const QString &baud, const QString &command, QString *error)
{
    QByteArray bytes;
    if (!Drawer::evaluate(command, &bytes, error))
        return false;
    const Drawer::Port port = Drawer::parsePort(portName);
    // send routes by kind alone: a Parallel port with number 0, which writeSerial treats as
    // serial, is written as a file here and baud is not used.
    switch (port.kind) {
    case Drawer::PortKind::Invalid:
        return fail(error, QStringLiteral("端口%1不可用：请选择 COM1 到 COM256、LPT1 到 LPT4 或 /dev/ 下的设备。")
                               .arg(portName.trimmed()));
    case Drawer::PortKind::Serial:
        return serialWrite(port.systemName, baud, bytes, 2000, error);
    case Drawer::PortKind::Parallel:
        return deviceWrite(port.systemName, bytes, 2000, error);
    }
    // Reached only for a kind value outside the listed enumerators.
    return false;
}

} // namespace DrawerPort
