// The receipt printer's links and the customer display, with the bytes caught where the device
// would be: a network printer is a local listener, a USB printer's device file and a serial
// port are pseudo-terminals. Failures come back as Chinese text and end (no wait for ever).
#include "core/app/appstate.h"
#include "core/pos/escpos.h"
#include "core/pos/poledisplay.h"
#include "core/pos/possettings.h"
#include "printerfixtures.h"
#include "ui/pos/customerdisplay.h"
#include "ui/pos/drawerport.h"
#include "ui/pos/receiptprinter.h"

#include <QTest>

namespace {

// A receipt with Chinese text, a barcode and the cut.
QByteArray sampleReceipt()
{
    // The receipt has one line and one cash payment, so the encoded bytes hold Chinese text, a
    // CODE128 barcode of the code and the cut; every link test below sends these same bytes and
    // compares what arrives with them byte for byte.
    EscPos::Receipt r;
    r.shopName = QStringLiteral("中文服装店");
    r.code = QStringLiteral("XS20261214-0001");
    r.date = QDate(2026, 12, 14);
    r.printedAt = QDateTime(r.date, QTime(9, 0));
    r.cashier = QStringLiteral("王小红");
    PosLine l;
    l.spName = QStringLiteral("牛仔裤");
    l.qty = Money::fromInt(1);
    l.price = l.jkPrice = l.money = Money::fromInt(80);
    r.lines << l;
    r.due = Money::fromInt(80);
    r.payments << EscPos::PaymentRow{QStringLiteral("现金"), Money::fromInt(100), Money::fromInt(20)};
    // EscPos::encode with default Options turns the receipt into the byte stream;
    // networkPrinterGetsTheBytes decodes it again to find the shop name, the barcode and the cut.
    return EscPos::encode(r, EscPos::Options());
}

} // namespace

class TstReceiptPorts : public QObject
{
    Q_OBJECT

private slots:
    void networkPrinterGetsTheBytes();
    void networkPrinterAbsent_data();
    void networkPrinterAbsent();
    void deviceFile();
    void deviceFileThatTakesNothingEnds();
    void serialPort();
    void badTargets_data();
    void badTargets();
    void customerDisplay();
    void customerDisplayAbsent();
    void testReceipt_data();
    void testReceipt();
};

// The Listener plays the printer on this machine: printerHost is set to its address, and
// `received` collects what each connection delivered.
void TstReceiptPorts::networkPrinterGetsTheBytes()
{
    Listener printer;
    PosSettings s;
    s.printerLink = PosSettings::PrinterLink::Network;
    s.printerHost = printer.address();
    const QByteArray bytes = sampleReceipt();
    QString error;
    // On failure the error text becomes the check's message, so a refused send shows why.
    QVERIFY2(ReceiptPrinter::send(s, bytes, &error), qPrintable(error));
    // QTRY_COMPARE keeps running the event loop until the listener has seen one connection close,
    // so the sender must close its socket after writing; `received` then holds exactly one entry,
    // equal to the bytes sent.
    QTRY_COMPARE(printer.closed, 1);
    QCOMPARE(printer.received.size(), 1);
    QCOMPARE(printer.received.first(), bytes);
    // decode gives readable lines plus markers such as <barcode …> and <cut>, so the content can
    // be checked without reading raw bytes.
    const QStringList d = EscPos::decode(printer.received.first());
    QVERIFY(d.contains(QStringLiteral("中文服装店")));
    QVERIFY(d.contains(QStringLiteral("<barcode CODE128 XS20261214-0001>")));
    QVERIFY(d.contains(QStringLiteral("<cut>")));
}

void TstReceiptPorts::networkPrinterAbsent_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("message");
    // closedPort() gives a port with nothing listening on it; the %1 in this row's message is
    // filled in by networkPrinterAbsent from the host's port.
    QTest::newRow("nothing listens") << QStringLiteral("127.0.0.1:%1").arg(closedPort())
                                     << QStringLiteral("打印机连接失败：连接127.0.0.1:%1被拒绝或主机不可达");
    QTest::newRow("no address") << QString() << QStringLiteral("打印机连接失败：没有设置网络打印机的地址");
    // 99999 is above the highest TCP port (65535), so the address itself is rejected rather than
    // tried.
    QTest::newRow("bad port") << QStringLiteral("127.0.0.1:99999") << QStringLiteral("打印机连接失败：打印机地址127.0.0.1:99999不正确");
}

void TstReceiptPorts::networkPrinterAbsent()
{
    QFETCH(QString, host);
    QFETCH(QString, message);
    PosSettings s;
    s.printerLink = PosSettings::PrinterLink::Network;
    s.printerHost = host;
    QString error;
    QVERIFY(!ReceiptPrinter::send(s, sampleReceipt(), &error));
    if (message.contains(QLatin1String("%1")))
        message = message.arg(host.section(QLatin1Char(':'), 1));
    // startsWith rather than equality, so the link may append the system's own detail after the
    // fixed Chinese text.
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

void TstReceiptPorts::deviceFile()
{
    // PtyFixture opens a pseudo-terminal; its path is used as the printer's device file, and
    // take() returns what arrived at the other end.
    PtyFixture pty;
    QVERIFY(pty.ok());
    PosSettings s;
    s.printerLink = PosSettings::PrinterLink::Device;
    s.printerDevice = pty.path();
    const QByteArray bytes = sampleReceipt();
    QString error;
    QVERIFY2(ReceiptPrinter::send(s, bytes, &error), qPrintable(error));
    QCOMPARE(pty.take(), bytes);
}

void TstReceiptPorts::deviceFileThatTakesNothingEnds()
{
    // A printer that takes no more (off, out of paper): the line's buffer fills and the send
    // gives up at its timeout with a message.
    PtyFixture pty;
    QVERIFY(pty.ok());
    PosSettings s;
    s.printerDevice = pty.path();
    QString error;
    // 4 << 20 is 4 MiB of 'x', more than the line's buffer takes while nobody reads, and 200 is
    // passed as send's timeout; send must come back false instead of blocking.
    QVERIFY(!ReceiptPrinter::send(s, QByteArray(4 << 20, 'x'), &error, 200));
    // The message names the device path through %1, so several printers can be told apart.
    QVERIFY2(error.startsWith(QStringLiteral("打印机连接失败：向%1写入数据超时").arg(pty.path())), qPrintable(error));
}

void TstReceiptPorts::serialPort()
{
    PtyFixture pty;
    QVERIFY(pty.ok());
    PosSettings s;
    s.printerLink = PosSettings::PrinterLink::Serial;
    s.printerCom = pty.path();
    // The baud rate is given as text, as the settings hold it.
    s.printerBaud = QStringLiteral("19200");
    const QByteArray bytes = sampleReceipt();
    QString error;
    QVERIFY2(ReceiptPrinter::send(s, bytes, &error), qPrintable(error));
    QCOMPARE(pty.take(), bytes);
}

void TstReceiptPorts::badTargets_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // A path outside /dev gets 不可用, while a missing path under /dev gets 不能打开, so the two cases
    // keep different messages.
    QTest::newRow("device outside /dev") << int(PosSettings::PrinterLink::Device) << QStringLiteral("/tmp/receipt.bin")
                                         << QStringLiteral("打印机连接失败：设备/tmp/receipt.bin不可用");
    QTest::newRow("missing device") << int(PosSettings::PrinterLink::Device) << QStringLiteral("/dev/no-such-printer")
                                    << QStringLiteral("打印机连接失败：不能打开/dev/no-such-printer。");
    // A name that is not a serial device path gets 串口…不可用; a missing /dev path fails later at port
    // setup, where only the prefix 初始化COM端口失败： is fixed and the port's own reason follows.
    QTest::newRow("not a serial port") << int(PosSettings::PrinterLink::Serial) << QStringLiteral("LPT1")
                                       << QStringLiteral("打印机连接失败：串口LPT1不可用");
    QTest::newRow("missing serial port") << int(PosSettings::PrinterLink::Serial) << QStringLiteral("/dev/ttyNoSuch9")
                                         << QStringLiteral("打印机连接失败：初始化COM端口失败：");
}

void TstReceiptPorts::badTargets()
{
    QFETCH(int, link);
    QFETCH(QString, target);
    QFETCH(QString, message);
    PosSettings s;
    s.printerLink = PosSettings::PrinterLink(link);
    // Both printerDevice and printerCom get the target, so one row works whichever link it
    // selects.
    s.printerDevice = target;
    s.printerCom = target;
    QString error;
    QVERIFY(!ReceiptPrinter::send(s, sampleReceipt(), &error));
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

void TstReceiptPorts::customerDisplay()
{
    PtyFixture pty;
    QVERIFY(pty.ok());
    PosSettings s;
    // A default PosSettings has no displayPort, so the display reports itself disabled.
    QVERIFY(!CustomerDisplay(s).enabled()); // off unless a port is set
    s.displayPort = pty.path();
    CustomerDisplay display(s);
    QVERIFY(display.enabled());
    // The first show also sends <init>; the amount appears with two decimals, 59 as 59.00.
    QVERIFY(display.show(PoleDisplay::Lamp::Price, Money::fromInt(59)));
    // take() empties what was caught, which is why the second comparison sees only the later two
    // shows and no second <init>.
    QCOMPARE(PoleDisplay::decode(pty.take()),
             (QStringList{QStringLiteral("<init>"), QStringLiteral("<lamp 单价>"), QStringLiteral("<show 59.00>")}));
    QVERIFY(display.show(PoleDisplay::Lamp::Total, Money::fromInt(139)));
    QVERIFY(display.show(PoleDisplay::Lamp::Change, Money::fromInt(11)));
    QCOMPARE(PoleDisplay::decode(pty.take()),
             (QStringList{QStringLiteral("<lamp 总计>"), QStringLiteral("<show 139.00>"), QStringLiteral("<lamp 找零>"),
                          QStringLiteral("<show 11.00>")}));
    QVERIFY(display.error().isEmpty());
}

void TstReceiptPorts::customerDisplayAbsent()
{
    PosSettings s;
    s.displayPort = QStringLiteral("/dev/ttyNoSuch9");
    CustomerDisplay display(s);
    // The port does not exist, so the first show fails and error() carries the 客显连接失败 prefix with
    // the port's reason after it.
    QVERIFY(!display.show(PoleDisplay::Lamp::Price, Money::fromInt(59)));
    QVERIFY2(display.error().startsWith(QStringLiteral("客显连接失败：初始化COM端口失败：")), qPrintable(display.error()));
    // Left alone after that: the next scans do not try again.
    QVERIFY(!display.enabled());
    QVERIFY(!display.show(PoleDisplay::Lamp::Price, Money::fromInt(59)));
}

void TstReceiptPorts::testReceipt_data()
{
    // Paper width in millimetres and the characters per line it allows: 58 mm gives 32, 80 mm
    // gives 48.
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("columns");
    QTest::newRow("58 mm") << 58 << 32;
    QTest::newRow("80 mm") << 80 << 48;
}

// The settings' test print: the shop, one sample line, the total and the cut, laid out for the
// paper, through the serial link as a receipt would go; the drawer wired to the printer stays
// shut.
void TstReceiptPorts::testReceipt()
{
    QFETCH(int, paper);
    QFETCH(int, columns);
    PtyFixture pty;
    QVERIFY(pty.ok());
    AppState app;
    app.CompanyName = QStringLiteral("中文服装店");
    app.CurUserName = QStringLiteral("王小红");
    PosSettings s;
    s.paperWidth = paper;
    s.printerLink = PosSettings::PrinterLink::Serial;
    s.printerCom = pty.path();
    s.drawerViaPrinter = true;
    // sampleBytes builds the test print from the settings, the app state's company and user names
    // and a fixed print time, so the 时间 line can be compared exactly.
    const QByteArray bytes = ReceiptPrinter::sampleBytes(s, app, QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    QString error;
    QVERIFY2(ReceiptPrinter::send(s, bytes, &error), qPrintable(error));
    QCOMPARE(pty.take(), bytes);
    const QStringList d = EscPos::decode(bytes);
    QVERIFY(d.contains(QStringLiteral("中文服装店")));
    QVERIFY(d.contains(QStringLiteral("测试商品 黑色/XL")));
    QVERIFY(d.contains(QStringLiteral("收银员：王小红")));
    QVERIFY(d.contains(QStringLiteral("时间：2026-12-14 09:30:00")));
    // The rule of dashes spans the paper's full width, 32 or 48 characters.
    QVERIFY(d.contains(QString(columns, QLatin1Char('-'))));
    bool total = false;
    // The total line must start with 应收, end with 99.00 and measure, as EscPos::columns counts it,
    // half the paper's columns, e.g. 24 on 80 mm paper.
    for (const QString &line : d)
        total = total || (line.startsWith(QStringLiteral("应收")) && line.endsWith(QStringLiteral("99.00"))
                          && EscPos::columns(line) == columns / 2);
    QVERIFY(total);
    QVERIFY(d.contains(QStringLiteral("<barcode CODE128 TEST-0001>")));
    // The cut must be the very last decoded item, so nothing is sent after it.
    QCOMPARE(d.last(), QStringLiteral("<cut>"));
}

QTEST_MAIN(TstReceiptPorts)
#include "tst_receiptports.moc"
