/*
 * Turns a stored sale, or a fixed sample receipt, into ESC/POS bytes and writes them to the
 * printer over the link named in the settings. billBytes builds the encoder options from the
 * settings, resolves an optional drawer command, loads the bill and encodes it. send hands the
 * bytes to a network, serial or device writer, and printBill chains the two. Each step reports
 * trouble by returning empty bytes or false, and it writes the message only when the caller passes
 * a non-null error pointer. The network path spends one deadline across connect, write and
 * disconnect, so the whole send stays within timeoutMs.
 */
#include "receiptprinter.h"

#include "core/app/appstate.h"
#include "core/data/database.h"
#include "core/pos/drawer.h"
#include "core/pos/posstore.h"
#include "ui/pos/drawerport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <algorithm>

namespace ReceiptPrinter {
namespace {

// Prefix on every error from sendTcp and send, so a failed link always reads the same way to the
// cashier.
const QString Failed = QStringLiteral("打印机连接失败：");

// Writes the message only through a non-null pointer and always returns false, so bool functions
// can end with `return fail(...)`. The byte builders call it and then return an empty array.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Never returns less than 1 ms. An expired deadline reports 0 and a forever deadline reports -1,
// and Qt's waitFor calls treat -1 as an endless wait. A negative timeoutMs therefore ends up as
// short waits, not a hang.
int remaining(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

} // namespace

// openDrawer follows drawerViaPrinter here; a caller may turn it off afterwards, as sampleBytes
// does.
EscPos::Options options(const PosSettings &settings, const AppState &app)
{
    EscPos::Options o;
    o.width = settings.receiptColumns();
    o.priceDecimals = formatDecimals(app.PriceFormat);
    o.moneyDecimals = formatDecimals(app.MoneyFormat);
    o.openDrawer = settings.drawerViaPrinter;
    return o;
}

QByteArray billBytes(const QSqlDatabase &db, const QString &code, const PosSettings &settings,
                     const AppState &app, bool reprint, QString *error)
{
    EscPos::Options o = options(settings, app);
    // The drawer command of the settings when there is one, else the usual kick.
    if (o.openDrawer && !settings.command.trimmed().isEmpty()) {
        QString why;
        // Drawer::evaluate turns the command text into bytes in o.drawerCommand. A command it
        // cannot read aborts the whole receipt with nothing returned, instead of printing without
        // the drawer.
        if (!Drawer::evaluate(settings.command, &o.drawerCommand, &why)) {
            fail(error, QStringLiteral("钱箱指令不正确：") + why);
            return {};
        }
    }
    std::optional<PosStore::Bill> bill;
    try {
        // Only DbError is caught here, and it is reported with the bill code; other exception
        // types pass through to the caller.
        bill = PosStore::load(db, code);
    } catch (const DbError &e) {
        fail(error, QStringLiteral("读取单据%1失败：").arg(code) + e.text());
        return {};
    }
    // An empty optional means the code matches no bill, which is reported apart from a read
    // failure.
    if (!bill) {
        fail(error, QStringLiteral("找不到单据%1。").arg(code));
        return {};
    }
    // The printed time is taken now, not from the bill, so a reprint shows when it left the
    // printer; the reprint flag is handed on to the encoder.
    EscPos::Receipt r = EscPos::Receipt::fromBill(*bill, app.CompanyName, app.CompanyAddr, app.CompanyPhone,
                                                  QDateTime::currentDateTime());
    r.reprint = reprint;
    return EscPos::encode(r, o);
}

EscPos::Receipt sampleReceipt(const AppState &app, const QDateTime &now)
{
    EscPos::Receipt r;
    // A blank or whitespace-only company name falls back to a placeholder, so the header is never
    // empty. The sample is fixed: one line of quantity 1 at 99, 99 due, and a cash row of 100
    // whose third value, 1, equals 100 minus the 99 due.
    r.shopName = app.CompanyName.trimmed().isEmpty() ? QStringLiteral("（公司名称）") : app.CompanyName;
    r.shopAddress = app.CompanyAddr;
    r.shopPhone = app.CompanyPhone;
    r.code = QStringLiteral("TEST-0001");
    r.date = now.date();
    r.printedAt = now;
    r.cashier = app.CurUserName;
    PosLine l;
    l.spName = QStringLiteral("测试商品");
    l.color = QStringLiteral("黑色");
    l.size = QStringLiteral("XL");
    l.qty = l.jk = Money::fromInt(1);
    l.price = l.jkPrice = l.money = Money::fromInt(99);
    r.lines << l;
    r.due = l.money;
    r.payments << EscPos::PaymentRow{QStringLiteral("现金"), Money::fromInt(100), Money::fromInt(1)};
    r.footer = QStringLiteral("测试打印：字迹清楚、已切纸，打印机就设置好了。");
    return r;
}

QByteArray sampleBytes(const PosSettings &settings, const AppState &app, const QDateTime &now)
{
    EscPos::Options o = options(settings, app);
    o.openDrawer = false; // a test print leaves the drawer shut
    return EscPos::encode(sampleReceipt(app, now), o);
}

bool sendTcp(const QString &hostPort, const QByteArray &bytes, int timeoutMs, QString *error)
{
    // Text after the last colon is the port. With no colon, the whole text is the host and the
    // port stays 9100. For example, "printer" goes to port 9100, "printer:91x" fails toUInt and is
    // refused, and ":9100" leaves an empty host, which is refused below.
    const QString target = hostPort.trimmed();
    QString host = target;
    quint16 port = 9100;
    const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const uint p = target.mid(colon + 1).trimmed().toUInt(&ok);
        // Port 0 and anything above 65535 are refused before the cast, so quint16 never wraps.
        if (!ok || p == 0 || p > 65535)
            return fail(error, Failed + QStringLiteral("打印机地址%1不正确，应为 主机:端口（如 192.168.1.100:9100）。")
                                            .arg(target));
        port = quint16(p);
        host = target.left(colon).trimmed();
    }
    if (host.isEmpty())
        return fail(error, Failed + QStringLiteral("没有设置网络打印机的地址（如 192.168.1.100:9100）。"));
    // One deadline covers connect, every write wait and the disconnect. A 3000 ms timeout is 3000
    // ms in total, not 3000 ms for each step.
    QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(remaining(deadline))) {
        // The error kind is read before abort() tears the socket down. A timeout gets the message
        // about power and cable; any other failure gets the refused-or-unreachable message.
        const bool timedOut = socket.error() == QAbstractSocket::SocketTimeoutError;
        socket.abort();
        return fail(error, Failed
                               + (timedOut ? QStringLiteral("连接%1:%2超时，请检查打印机是否开机、网线和地址。")
                                           : QStringLiteral("连接%1:%2被拒绝或主机不可达，请检查打印机是否开机、地址和端口。"))
                                     .arg(host)
                                     .arg(port));
    }
    // write only queues the data; a short count means the socket would not take it all.
    if (socket.write(bytes) != bytes.size()) {
        socket.abort();
        return fail(error, Failed + QStringLiteral("向%1:%2发送数据失败。").arg(host).arg(port));
    }
    // waitForBytesWritten can return after partial progress, so the loop repeats until the buffer
    // is empty. hasExpired stops it once the shared budget is spent, even while each wait still
    // succeeds.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(remaining(deadline))) {
            socket.abort();
            return fail(error, Failed + QStringLiteral("向%1:%2发送数据超时，打印机可能没纸或脱机。").arg(host).arg(port));
        }
    }
    // The wait for the disconnect is best effort: its result is ignored, and success is reported
    // because every byte was already written.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(remaining(deadline));
    return true;
}

// The network writer words its own prefixed errors. The serial and device writers fill why, which
// gets the prefix here. A link value outside the three cases leaves why empty, so the error is
// just the prefix.
bool send(const PosSettings &s, const QByteArray &bytes, QString *error, int timeoutMs)
{
    QString why;
    switch (s.printerLink) {
    case PosSettings::PrinterLink::Network:
        return sendTcp(s.printerHost, bytes, timeoutMs, error);
    case PosSettings::PrinterLink::Serial:
        if (DrawerPort::writeSerial(s.printerCom, s.printerBaud, bytes, timeoutMs, &why))
            return true;
        break;
    case PosSettings::PrinterLink::Device:
        if (DrawerPort::writeDevice(s.printerDevice, bytes, timeoutMs, &why))
            return true;
        break;
    }
    return fail(error, Failed + why);
}

bool printBill(const QSqlDatabase &db, const QString &code, const PosSettings &settings, const AppState &app,
               bool reprint, QString *error, int timeoutMs)
{
    // On failure billBytes has already filled error, so only send can write it after this point.
    const QByteArray bytes = billBytes(db, code, settings, app, reprint, error);
    if (bytes.isEmpty())
        return false;
    return send(settings, bytes, error, timeoutMs);
}

} // namespace ReceiptPrinter
