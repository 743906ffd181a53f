#pragma once

// Stand-ins for the front desk's devices, catching the bytes they would get.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal standing in for a serial printer or customer display: the code under test
// opens the slave by its path (/dev/pts/N) as it would /dev/ttyUSB0; the test reads what
// arrived from the master. The slave is raw (bytes pass unchanged) and kept open by the fixture
// so the line never hangs up between writes.

class PtyFixture
{
public:
    PtyFixture()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        const char *name = ptsname(m_master);
        if (!name)
            return;
        m_slaveName = QString::fromLocal8Bit(name);
        m_slave = ::open(name, O_RDWR | O_NOCTTY);
        if (m_slave < 0)
            return;
        termios t{};
        tcgetattr(m_slave, &t);
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyFixture()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    PtyFixture(const PtyFixture &) = delete;
    PtyFixture &operator=(const PtyFixture &) = delete;

    bool ok() const { return m_slave >= 0; }
    QString path() const { return m_slaveName; }
    // Everything written to the slave so far.
    QByteArray take()
    {
        QByteArray out;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        return out;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
};

// A printer on the network: takes one connection at a time and keeps what each sent.
class Listener : public QObject
{
public:
    Listener()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                received.append(QByteArray());
                const qsizetype index = received.size() - 1;
                connect(s, &QTcpSocket::readyRead, this, [this, s, index] { received[index] += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, this, [this, s, index] {
                    received[index] += s->readAll();
                    ++closed;
                    s->deleteLater();
                });
            }
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QList<QByteArray> received;
    int closed = 0;

private:
    QTcpServer m_server;
};

// A local port where nothing listens.
inline quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

