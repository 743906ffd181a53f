#include "drawerport.h"

#include "core/pos/drawer.h"

#include <QFile>
#include <QSerialPort>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DrawerPort {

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
            *error = QStringLiteral("初始化COM端口失败。") + serial.errorString();
            return false;
        }
        const bool sent = serial.write(bytes) == bytes.size() && serial.waitForBytesWritten(2000);
        if (!sent)
            *error = serial.errorString();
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
            *error = device.errorString();
        device.close();
        return sent;
    }
    }
    return false;
}

} // namespace DrawerPort
