#include "drawerport.h"

#include "core/pos/drawer.h"

#include <QFile>
#include <QSerialPort>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DrawerPort {
namespace {

// The serial port's failure in the cashier's words (Qt's own text is English).
QString serialError(QSerialPort::SerialPortError e)
{
    switch (e) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("找不到该端口，请检查钱箱连接的端口设置。");
    case QSerialPort::PermissionError:
        return QStringLiteral("没有使用该端口的权限，或端口正被其它程序使用。");
    case QSerialPort::OpenError:
        return QStringLiteral("端口已经打开，不能再次打开。");
    case QSerialPort::WriteError:
        return QStringLiteral("向端口写入数据失败。");
    case QSerialPort::TimeoutError:
        return QStringLiteral("向端口写入数据超时，请检查钱箱是否已接好。");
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
    return QStringLiteral("端口错误（代码%1）。").arg(int(e));
}

} // namespace

bool send(const QString &portName, const QString &baud, const QString &command, QString *error)
{
    QByteArray bytes;
    if (!Drawer::evaluate(command, &bytes, error))
        return false;
    const Drawer::Port port = Drawer::parsePort(portName);
    switch (port.kind) {
    case Drawer::PortKind::Invalid:
        *error = QStringLiteral("端口%1不可用：请选择 COM1 到 COM256、LPT1 到 LPT4 或 /dev/ 下的设备。")
                     .arg(portName.trimmed());
        return false;
    case Drawer::PortKind::Serial: {
        bool ok = false;
        const int rate = baud.trimmed().toInt(&ok);
        if (!ok || rate <= 0) {
            *error = QStringLiteral("波特率%1不正确。").arg(baud);
            return false;
        }
        QSerialPort serial(port.systemName);
        serial.setBaudRate(rate);
        if (!serial.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("初始化COM端口失败：") + serialError(serial.error());
            return false;
        }
        const bool sent = serial.write(bytes) == bytes.size() && serial.waitForBytesWritten(2000);
        if (!sent)
            *error = QStringLiteral("向钱箱发送命令失败：") + serialError(serial.error());
        serial.close();
        return sent;
    }
    case Drawer::PortKind::Parallel: {
        QFile device;
#ifdef Q_OS_WIN
        device.setFileName(port.systemName);
        const bool opened = device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
#else
        // Opened as it is, never created or truncated, so a mistyped name changes no file.
        const int fd = ::open(QFile::encodeName(port.systemName).constData(), O_WRONLY | O_NOCTTY);
        const bool opened = fd >= 0
                            && device.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                                           QFileDevice::AutoCloseHandle);
        if (fd >= 0 && !opened)
            ::close(fd);
#endif
        if (!opened) {
            *error = QStringLiteral("不能打开%1。").arg(port.systemName);
            return false;
        }
        const bool sent = device.write(bytes) == bytes.size();
        if (!sent)
            *error = QStringLiteral("向%1写入钱箱命令失败。").arg(port.systemName);
        device.close();
        return sent;
    }
    }
    return false;
}

} // namespace DrawerPort
