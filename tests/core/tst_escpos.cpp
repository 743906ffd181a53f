// Receipts for ESC/POS printers and the customer display's commands, as bytes: the layout at 32
// and 48 columns with CJK characters two columns wide, GB18030 text, the styled total, the
// barcode, the cut and the drawer kick, read back through the decoders.
#include "core/pos/escpos.h"
#include "core/pos/poledisplay.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <algorithm>

namespace {

// Money::parse's result is not checked here, so a literal that fails to parse returns whatever v
// holds afterwards; only the pole display test checks parsing.
Money m(const char *text)
{
    Money v;
    Money::parse(QString::fromLatin1(text), &v);
    return v;
}

// Every line shares the style code K1001, a factor of 1 and a discounted price equal to the price,
// so nothing is discounted unless a test changes it; money is qty × price rounded to 2 places,
// e.g. "2" × "59.00" gives 118.00 and "-1" × "59.00" gives -59.00 for a line brought back.
PosLine line(const QString &name, const char *qty, const char *price, const QString &color = QStringLiteral("黑色"),
             const QString &size = QStringLiteral("XL"))
{
    PosLine l;
    l.spCode = QStringLiteral("K1001");
    l.spName = name;
    l.color = color;
    l.size = size;
    l.qty = m(qty);
    l.price = m(price);
    l.jk = Money::fromInt(1);
    l.jkPrice = l.price;
    l.money = l.qty.times(l.price).rounded(2);
    return l;
}

// A stored sale of two lines, paid 200 in cash.
PosStore::Bill sale()
{
    // Two lines, 2 × 59.00 + 1 × 80.00 = 198.00, make the due amount. No payment lines are set, so
    // the receipt derives a single cash row from taken plus change.
    PosStore::Bill b;
    b.header.code = QStringLiteral("XS20261214-0007");
    b.header.date = QDate(2026, 12, 14);
    b.header.man = QStringLiteral("王小红");
    // With taken at 198.00, this change is what makes the derived cash row read 200.00 received,
    // as paymentRowsFromTheSale checks.
    b.header.change = m("2.00");
    b.lines << line(QStringLiteral("纯棉圆领T恤"), "2", "59.00") << line(QStringLiteral("牛仔裤"), "1", "80.00");
    b.due = m("198.00");
    b.taken = m("198.00");
    b.paid = true;
    return b;
}

EscPos::Receipt receiptOf(const PosStore::Bill &b)
{
    // The shop, address, phone and print time are fixed so header lines can be matched exactly,
    // e.g. 时间：2026-12-14 15:30:05.
    return EscPos::Receipt::fromBill(b, QStringLiteral("中文服装店"), QStringLiteral("人民路88号"),
                                     QStringLiteral("0571-88886666"), QDateTime(QDate(2026, 12, 14), QTime(15, 30, 5)));
}

// The decoded text lines only (the commands left out).
QStringList textLines(const QStringList &decoded)
{
    // The decoder marks commands with a leading '<', e.g. "<bold on>"; dropping those leaves the
    // printed text in order.
    QStringList out;
    for (const QString &s : decoded)
        if (!s.startsWith(QLatin1Char('<')))
            out << s;
    return out;
}

qsizetype indexContaining(const QStringList &lines, const QString &part)
{
    // Returns the first line containing part, or -1 if none, so callers test >= 0 or compare with
    // -1.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(part))
            return i;
    return -1;
}

} // namespace

// Checks the layout first (widths, wrapping, fitting the paper), then the bytes read back through
// EscPos::decode, the receipt's payment rows for sales, returns and exchanges, the customer
// display, and the preview rebuilt by EscPos::paper.
class TstEscPos : public QObject
{
    Q_OBJECT

private slots:
    void columns_data();
    void columns();
    void wrap_data();
    void wrap();
    void layoutFitsTheWidth_data();
    void layoutFitsTheWidth();
    void chineseIsGb18030();
    void totalIsBoldAndDouble();
    void barcodeAndCut();
    void drawerKick_data();
    void drawerKick();
    void paymentRowsFromTheSale();
    void splitTenderRows();
    void returnTicketPaysOut();
    void exchangeTicket();
    void paperShowsWhatPrints_data();
    void paperShowsWhatPrints();
    void poleDisplay_data();
    void poleDisplay();
};

void TstEscPos::columns_data()
{
    // ASCII counts one column and CJK or full-width signs two, e.g. "T恤XL" is 1 + 2 + 1 + 1 = 5.
    // The surrogate pair in "𠀀a" counts as one two-column character, so the row expects 3, not its
    // UTF-16 length plus one.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::newRow("ascii") << QStringLiteral("abc 12") << 6;
    QTest::newRow("cjk") << QStringLiteral("中文") << 4;
    QTest::newRow("mixed") << QStringLiteral("T恤XL") << 5;
    QTest::newRow("full-width signs") << QStringLiteral("￥×：") << 6;
    QTest::newRow("outside the BMP") << QStringLiteral("𠀀a") << 3;
    QTest::newRow("empty") << QString() << 0;
}

void TstEscPos::columns()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QCOMPARE(EscPos::columns(text), columns);
}

void TstEscPos::wrap_data()
{
    // Width 5 takes two CJK characters (4 columns) per line, since a third would need 6. "a中文b" at
    // 3 splits into "a中" and "文b". At width 2 the surrogate pair stays whole on its own line.
    // Empty text still gives one empty line.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << QStringLiteral("牛仔裤") << 6 << QStringList{QStringLiteral("牛仔裤")};
    QTest::newRow("cjk never split") << QStringLiteral("中文中文中") << 5
                                     << QStringList{QStringLiteral("中文"), QStringLiteral("中文"), QStringLiteral("中")};
    QTest::newRow("ascii") << QStringLiteral("abcdefg") << 3
                           << QStringList{QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("g")};
    QTest::newRow("mixed") << QStringLiteral("a中文b") << 3 << QStringList{QStringLiteral("a中"), QStringLiteral("文b")};
    QTest::newRow("surrogate pair kept") << QStringLiteral("a𠀀b") << 2
                                         << QStringList{QStringLiteral("a"), QStringLiteral("𠀀"), QStringLiteral("b")};
    QTest::newRow("empty") << QString() << 32 << QStringList{QString()};
}

void TstEscPos::wrap()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    QCOMPARE(EscPos::wrap(text, width), lines);
}

void TstEscPos::layoutFitsTheWidth_data()
{
    QTest::addColumn<int>("width");
    // 58 mm paper holds 32 columns, 80 mm paper 48.
    QTest::newRow("58 mm") << 32;
    QTest::newRow("80 mm") << 48;
}

void TstEscPos::layoutFitsTheWidth()
{
    QFETCH(int, width);
    PosStore::Bill b = sale();
    // A name longer than any paper: it wraps, nothing is cut off.
    const QString longName = QStringLiteral("加厚保暖羊毛混纺中长款双排扣修身呢子大衣女装秋冬新款");
    // The joined text can only contain the whole name if wrapping kept every character in order,
    // since the lines are concatenated without separators.
    b.lines << line(longName, "1", "1299.00", QStringLiteral("驼色"), QStringLiteral("165/88A"));
    EscPos::Options o;
    o.width = width;
    const QList<EscPos::Line> lines = EscPos::layout(receiptOf(b), o);
    QString joined;
    for (const EscPos::Line &l : lines) {
        // A double-size line prints each column twice as wide, so it must fit in half the paper.
        QVERIFY2(EscPos::columns(l.text) <= (l.doubleSize ? width / 2 : width), qPrintable(l.text));
        joined += l.text;
    }
    QVERIFY(joined.contains(longName));
    // The rules span the paper.
    QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const EscPos::Line &l) { return l.text == QString(width, QLatin1Char('-')); }));
    // Quantity × price flush left, the amount flush right, on the full width.
    const auto detail = std::find_if(lines.begin(), lines.end(), [](const EscPos::Line &l) { return l.text.contains(QStringLiteral("2 × 59.00")); });
    QVERIFY(detail != lines.end());
    QVERIFY(detail->text.endsWith(QStringLiteral("118.00")));
    // The detail row is padded to exactly the paper width, e.g. "2 × 59.00" at the left and
    // "118.00" at the right.
    QCOMPARE(EscPos::columns(detail->text), width);
    // The header: shop, bill code, date and time, cashier.
    for (const QString &part : {QStringLiteral("中文服装店"), QStringLiteral("人民路88号"), QStringLiteral("电话：0571-88886666"),
                                QStringLiteral("单号：XS20261214-0007"), QStringLiteral("日期：2026-12-14"),
                                QStringLiteral("时间：2026-12-14 15:30:05"), QStringLiteral("收银员：王小红")})
        QVERIFY2(joined.contains(part), qPrintable(part));
}

void TstEscPos::chineseIsGb18030()
{
    EscPos::Options o;
    // Default options are used here; the total's 16 columns elsewhere show this means 32 columns.
    // The bytes must begin with ESC @.
    const QByteArray bytes = EscPos::encode(receiptOf(sale()), o);
    QVERIFY(bytes.startsWith(QByteArray("\x1b\x40", 2)));
    // 中文 in GB18030 is D6 D0 CE C4; no UTF-8 form (E4 B8 AD) goes to the printer.
    QVERIFY(bytes.contains(QByteArray("\xd6\xd0\xce\xc4")));
    QVERIFY(!bytes.contains(QByteArray("\xe4\xb8\xad")));
    // Decoding turns the GB18030 bytes back into text, so the shop name and the item's
    // name/colour/size line appear as whole entries.
    const QStringList decoded = EscPos::decode(bytes);
    QVERIFY(decoded.contains(QStringLiteral("中文服装店")));
    QVERIFY(indexContaining(decoded, QStringLiteral("纯棉圆领T恤 黑色/XL")) >= 0);
    // Every text line survives the round trip as laid out.
    QStringList laidOut;
    for (const EscPos::Line &l : EscPos::layout(receiptOf(sale()), o))
        laidOut << l.text;
    // Equal lists mean encoding neither drops, splits nor reorders a laid-out line.
    QCOMPARE(textLines(decoded), laidOut);
}

void TstEscPos::totalIsBoldAndDouble()
{
    const QStringList d = EscPos::decode(EscPos::encode(receiptOf(sale()), EscPos::Options()));
    // total > 2 keeps total - 2 in range for the mid() below and leaves room for two style
    // commands before the total.
    const qsizetype total = indexContaining(d, QStringLiteral("应收"));
    QVERIFY(total > 2);
    QVERIFY(d.at(total).endsWith(QStringLiteral("198.00")));
    // At the default 32 columns the double-size total is laid out in 16, e.g. "应收" on the left and
    // "198.00" on the right.
    QCOMPARE(EscPos::columns(d.at(total)), 16); // half of 32: printed twice as wide
    // The two style commands may come in either order, so each is looked up in the pair rather
    // than at a fixed index.
    const QStringList before = d.mid(total - 2, 2);
    QVERIFY2(before.contains(QStringLiteral("<bold on>")) && before.contains(QStringLiteral("<size 2x2>")),
             qPrintable(before.join(QLatin1Char('|'))));
    const QStringList after = d.mid(total + 1, 2);
    QVERIFY2(after.contains(QStringLiteral("<bold off>")) && after.contains(QStringLiteral("<size 1x1>")),
             qPrintable(after.join(QLatin1Char('|'))));
    // The lines around it print plain.
    QVERIFY(!d.at(total + 3).startsWith(QLatin1Char('<')));
    QVERIFY(d.at(total + 3).contains(QStringLiteral("实收(现金)")));
}

void TstEscPos::barcodeAndCut()
{
    const QByteArray bytes = EscPos::encode(receiptOf(sale()), EscPos::Options());
    // "{B" selects CODE128 code set B. The length byte counts it too: 2 + 15 = 17 for this bill
    // code.
    const QByteArray code = "{BXS20261214-0007";
    // GS k 73 n, then CODE128 code set B and the bill code.
    QVERIFY(bytes.contains(QByteArray("\x1d\x6b\x49") + char(code.size()) + code));
    // GS V with 1 is the cut command the decoder reports as "<cut>".
    QVERIFY(bytes.contains(QByteArray("\x1d\x56\x01", 3)));
    const QStringList d = EscPos::decode(bytes);
    const qsizetype barcode = d.indexOf(QStringLiteral("<barcode CODE128 XS20261214-0007>"));
    const qsizetype cut = d.indexOf(QStringLiteral("<cut>"));
    // Order on the paper: the thanks line, then the barcode, then four lines fed, then the cut.
    QVERIFY(barcode > indexContaining(d, QStringLiteral("谢谢惠顾")));
    QVERIFY(cut > barcode);
    QVERIFY(d.mid(barcode, cut - barcode).contains(QStringLiteral("<feed 4>")));
    // A code the barcode cannot carry is left to the printed text.
    EscPos::Receipt r = receiptOf(sale());
    // A code with Chinese characters cannot be put in code set B, so no barcode command is sent at
    // all; the code still prints as text.
    r.code = QStringLiteral("单号一");
    QVERIFY(!EscPos::decode(EscPos::encode(r, EscPos::Options())).join(QString()).contains(QStringLiteral("<barcode")));
}

void TstEscPos::drawerKick_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("expected");
    // Off sends no ESC p bytes at all. Open with no command sends the usual kick, pin 0, 60, 255.
    // A command from the settings is sent as given: 0x32 and 0xc8 decode as 50 and 200.
    QTest::newRow("off") << false << QByteArray() << QString();
    QTest::newRow("usual kick") << true << QByteArray() << QStringLiteral("<drawer 0 60 255>");
    QTest::newRow("the settings' command") << true << QByteArray("\x1b\x70\x00\x32\xc8", 5) << QStringLiteral("<drawer 0 50 200>");
}

void TstEscPos::drawerKick()
{
    QFETCH(bool, open);
    QFETCH(QByteArray, command);
    QFETCH(QString, expected);
    EscPos::Options o;
    o.openDrawer = open;
    o.drawerCommand = command;
    const QByteArray bytes = EscPos::encode(receiptOf(sale()), o);
    const QStringList d = EscPos::decode(bytes);
    // Exactly one kick is allowed when open, so a second kick anywhere would fail.
    const auto kicks = std::count_if(d.begin(), d.end(), [](const QString &s) { return s.startsWith(QStringLiteral("<drawer")); });
    if (expected.isEmpty()) {
        QCOMPARE(kicks, 0);
        QVERIFY(!bytes.contains(QByteArray("\x1b\x70", 2)));
    } else {
        QCOMPARE(kicks, 1);
        // Comparing the last entry checks that the kick comes after everything else, the cut
        // included.
        QCOMPARE(d.last(), expected); // after the cut: the paper is out when the drawer opens
    }
}

void TstEscPos::paymentRowsFromTheSale()
{
    const EscPos::Receipt r = receiptOf(sale());
    // The bill has no payment lines, so one cash row is derived: received 198.00 + 2.00 change =
    // 200.00.
    QCOMPARE(r.payments.size(), 1);
    QCOMPARE(r.payments.first().method, QStringLiteral("现金"));
    QCOMPARE(r.payments.first().received, m("200.00"));
    QCOMPARE(r.payments.first().change, m("2.00"));
    QVERIFY(r.customer.isEmpty()); // a walk-in customer is not named
    const QStringList t = textLines(EscPos::decode(EscPos::encode(r, EscPos::Options())));
    // leftRight(...).first() is the row as laid out at 32 columns; exact matching also checks the
    // padding between label and amount.
    QVERIFY(t.contains(EscPos::leftRight(QStringLiteral("实收(现金)"), QStringLiteral("200.00"), 32).first()));
    QVERIFY(t.contains(EscPos::leftRight(QStringLiteral("找零"), QStringLiteral("2.00"), 32).first()));
    // The piece count is the sum of quantities, 2 + 1 = 3.
    QVERIFY(t.contains(EscPos::leftRight(QStringLiteral("件数"), QStringLiteral("3"), 32).first()));
    QCOMPARE(indexContaining(t, QStringLiteral("优惠")), -1); // nothing was discounted
    // A discounted line: the discount shows.
    PosStore::Bill b = sale();
    // A factor of 0.9 on the 80.00 jeans gives 72.00, so due is 118.00 + 72.00 = 190.00 and the
    // discount row shows 80.00 - 72.00 = 8.00; the detail row shows the discounted price.
    b.lines[1].jk = m("0.9");
    b.lines[1].jkPrice = m("72.00");
    b.lines[1].money = m("72.00");
    b.due = b.taken = m("190.00");
    const QStringList t2 = textLines(EscPos::decode(EscPos::encode(receiptOf(b), EscPos::Options())));
    QVERIFY(t2.contains(EscPos::leftRight(QStringLiteral("优惠"), QStringLiteral("8.00"), 32).first()));
    QVERIFY(indexContaining(t2, QStringLiteral("1 × 72.00")) >= 0);
    // A named customer is printed.
    b.header.unitCode = QStringLiteral("K001");
    b.header.unitName = QStringLiteral("李女士");
    QVERIFY(indexContaining(textLines(EscPos::decode(EscPos::encode(receiptOf(b), EscPos::Options()))),
                            QStringLiteral("顾客：李女士")) >= 0);
}

// A sale paid by two methods prints a row per payment line; change only under cash.
void TstEscPos::splitTenderRows()
{
    // Explicit payment lines replace the derived cash row. Cash 102.00 with 2.00 change gives
    // 100.00, and WeChat pays 98.00, which together make 198.00.
    PosStore::Bill b = sale();
    b.header.change = m("2.00");
    b.payments << PosTender{1, QStringLiteral("现金"), true, m("102.00"), m("2.00")}
               << PosTender{2, QStringLiteral("微信"), false, m("98.00"), Money()};
    const EscPos::Receipt r = receiptOf(b);
    QCOMPARE(r.payments.size(), 2);
    QCOMPARE(r.payments.at(1).method, QStringLiteral("微信"));
    QVERIFY(!r.payments.at(1).givesChange);
    const QStringList t = textLines(EscPos::decode(EscPos::encode(r, EscPos::Options())));
    const qsizetype cash = t.indexOf(EscPos::leftRight(QStringLiteral("实收(现金)"), QStringLiteral("102.00"), 32).first());
    const qsizetype change = t.indexOf(EscPos::leftRight(QStringLiteral("找零"), QStringLiteral("2.00"), 32).first());
    const qsizetype wechat = t.indexOf(EscPos::leftRight(QStringLiteral("实收(微信)"), QStringLiteral("98.00"), 32).first());
    // The change row follows its own cash row directly, and the WeChat row follows it. Non-cash
    // tenders get no change row.
    QVERIFY(cash >= 0 && change == cash + 1 && wechat == change + 1);
    QCOMPARE(t.count(EscPos::leftRight(QStringLiteral("找零"), QStringLiteral("2.00"), 32).first()), 1);
    QCOMPARE(indexContaining(t.mid(wechat + 1), QStringLiteral("找零")), -1);
}

// The bill is not marked paid and has no change. The return line's money is -59.00.
void TstEscPos::returnTicketPaysOut()
{
    // Only an item brought back: the ticket pays out 59.00.
    PosStore::Bill b;
    b.header.code = QStringLiteral("XS20261214-0008");
    b.header.date = QDate(2026, 12, 14);
    b.header.man = QStringLiteral("王小红");
    b.lines << line(QStringLiteral("纯棉圆领T恤"), "-1", "59.00");
    b.due = m("-59.00");
    b.taken = m("-59.00");
    const QStringList t = textLines(EscPos::decode(EscPos::encode(receiptOf(b), EscPos::Options())));
    QVERIFY(indexContaining(t, QStringLiteral("[退]纯棉圆领T恤")) >= 0);
    // The detail row keeps the sign, "-1 × 59.00" with -59.00 on the right, while the 应退 total
    // shows 59.00 without a minus; the leading space in " 59.00" rules out "-59.00".
    QVERIFY(indexContaining(t, QStringLiteral("-1 × 59.00")) >= 0);
    QVERIFY(t.at(indexContaining(t, QStringLiteral("-1 × 59.00"))).endsWith(QStringLiteral("-59.00")));
    const qsizetype total = indexContaining(t, QStringLiteral("应退"));
    QVERIFY(total >= 0);
    QVERIFY(t.at(total).endsWith(QStringLiteral(" 59.00")));
    QCOMPARE(indexContaining(t, QStringLiteral("应收")), -1);
    QVERIFY(t.contains(EscPos::leftRight(QStringLiteral("退款(现金)"), QStringLiteral("59.00"), 32).first()));
    QCOMPARE(indexContaining(t, QStringLiteral("找零")), -1);
}

// At 48 columns the total is compared with a 24-column layout, half the width, since it prints
// double size.
void TstEscPos::exchangeTicket()
{
    // Jeans sold, a T-shirt brought back: the customer pays the difference.
    PosStore::Bill b;
    b.header.code = QStringLiteral("XS20261214-0009");
    b.header.date = QDate(2026, 12, 14);
    b.header.man = QStringLiteral("王小红");
    b.header.change = m("9.00");
    b.lines << line(QStringLiteral("牛仔裤"), "1", "80.00") << line(QStringLiteral("纯棉圆领T恤"), "-1", "59.00");
    // 80.00 sold minus 59.00 brought back leaves 21.00 due. With 9.00 change the cash received is
    // 30.00.
    b.due = m("21.00");
    b.taken = m("21.00");
    EscPos::Options o;
    o.width = 48;
    const QStringList t = textLines(EscPos::decode(EscPos::encode(receiptOf(b), o)));
    QVERIFY(indexContaining(t, QStringLiteral("牛仔裤")) < indexContaining(t, QStringLiteral("[退]纯棉圆领T恤")));
    // Pieces add up to 1 + (-1) = 0, and the returned piece is counted separately as 1.
    QVERIFY(t.contains(EscPos::leftRight(QStringLiteral("件数"), QStringLiteral("0"), 48).first()));
    QVERIFY(t.contains(EscPos::leftRight(QStringLiteral("其中退货"), QStringLiteral("1"), 48).first()));
    QVERIFY(t.contains(EscPos::leftRight(QStringLiteral("应收"), QStringLiteral("21.00"), 24).first()));
    QVERIFY(t.contains(EscPos::leftRight(QStringLiteral("实收(现金)"), QStringLiteral("30.00"), 48).first()));
    QVERIFY(t.contains(EscPos::leftRight(QStringLiteral("找零"), QStringLiteral("9.00"), 48).first()));
}

void TstEscPos::poleDisplay_data()
{
    // ESC s n lights a lamp (1 price, 2 total, 4 change); ESC Q A, the text and CR show the amount
    // with two decimals.
    QTest::addColumn<int>("lamp");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("decoded");
    QTest::newRow("price") << int(PoleDisplay::Lamp::Price) << QStringLiteral("59") << QByteArray("\x1bs1\x1bQA59.00\r")
                           << QStringList{QStringLiteral("<lamp 单价>"), QStringLiteral("<show 59.00>")};
    QTest::newRow("total") << int(PoleDisplay::Lamp::Total) << QStringLiteral("198") << QByteArray("\x1bs2\x1bQA198.00\r")
                           << QStringList{QStringLiteral("<lamp 总计>"), QStringLiteral("<show 198.00>")};
    QTest::newRow("change") << int(PoleDisplay::Lamp::Change) << QStringLiteral("2") << QByteArray("\x1bs4\x1bQA2.00\r")
                            << QStringList{QStringLiteral("<lamp 找零>"), QStringLiteral("<show 2.00>")};
    // 1234567.89 would need ten characters; the display keeps eight digits, so one decimal is
    // dropped and .89 rounds to .9.
    QTest::newRow("eight digits at most") << int(PoleDisplay::Lamp::Total) << QStringLiteral("1234567.89")
                                          << QByteArray("\x1bs2\x1bQA1234567.9\r")
                                          << QStringList{QStringLiteral("<lamp 总计>"), QStringLiteral("<show 1234567.9>")};
}

void TstEscPos::poleDisplay()
{
    QFETCH(int, lamp);
    QFETCH(QString, amount);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, decoded);
    Money a;
    QVERIFY(Money::parse(amount, &a));
    // The third argument asks for two decimals; the last row shows the eight-digit limit
    // overriding it.
    const QByteArray out = PoleDisplay::show(PoleDisplay::Lamp(lamp), a, 2);
    QCOMPARE(out, bytes);
    // init()'s bytes decode as "<init>" ahead of the lamp and the amount.
    QCOMPARE(PoleDisplay::decode(PoleDisplay::init() + out), QStringList{QStringLiteral("<init>")} + decoded);
}

void TstEscPos::paperShowsWhatPrints_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("58 mm") << 32;
    QTest::newRow("80 mm") << 48;
}

// The preview of the bytes: the laid-out lines in their order and styles, each as wide as it
// prints (the double-size total twice its columns, the shop's name centred), then the barcode,
// the feed, the cut and the drawer kick; nothing wider than the paper.
void TstEscPos::paperShowsWhatPrints()
{
    // EscPos::paper rebuilds the printed view from the decoded entries at the given width.
    QFETCH(int, width);
    EscPos::Options o;
    o.width = width;
    o.openDrawer = true;
    const EscPos::Receipt r = receiptOf(sale());
    const QList<EscPos::Line> laid = EscPos::layout(r, o);
    const QList<EscPos::Line> paper = EscPos::paper(EscPos::decode(EscPos::encode(r, o)), width);
    // Seven entries beyond the layout: the barcode, four fed lines, the cut and the drawer kick.
    QCOMPARE(paper.size(), laid.size() + 1 + 4 + 2); // barcode, 4 lines fed, cut, drawer
    for (qsizetype i = 0; i < laid.size(); ++i) {
        const EscPos::Line &l = laid.at(i), &p = paper.at(i);
        QVERIFY2(EscPos::columns(p.text) <= width, qPrintable(p.text));
        QCOMPARE(p.bold, l.bold);
        QCOMPARE(p.doubleSize, l.doubleSize);
        QCOMPARE(p.align, l.align);
        // Only plain left-aligned lines must match exactly. Centring and double size add spaces,
        // so those are compared with every space removed.
        if (l.align == EscPos::Line::Left && !l.doubleSize)
            QCOMPARE(p.text, l.text);
        QCOMPARE(p.text.simplified().remove(QLatin1Char(' ')), l.text.simplified().remove(QLatin1Char(' ')));
    }
    // The shop's name, double size and centred: its 10 columns print as 20.
    QCOMPARE(paper.first().text,
             QString((width - 20) / 2, QLatin1Char(' ')) + QStringLiteral("中  文  服  装  店  "));
    // The first paper line starting with 应 is the total (应收 for this sale).
    const qsizetype total = std::find_if(paper.begin(), paper.end(),
                                         [](const EscPos::Line &l) { return l.text.startsWith(QStringLiteral("应")); })
                            - paper.begin();
    QVERIFY(total < paper.size());
    // The total's 16 laid-out columns at 32, or 24 at 48, fill the whole paper once doubled.
    QCOMPARE(EscPos::columns(paper.at(total).text), width); // half the columns, printed twice as wide
    QVERIFY(paper.at(total).bold && paper.at(total).doubleSize);
    // The barcode comes straight after the last laid-out line, at index laid.size().
    QCOMPARE(paper.at(laid.size()).text.trimmed(), QStringLiteral("[条码 XS20261214-0007]"));
    for (int i = 1; i <= 4; ++i)
        QVERIFY(paper.at(laid.size() + i).text.isEmpty());
    QCOMPARE(paper.at(paper.size() - 2).text.trimmed(), QStringLiteral("- - 切纸 - -"));
    QCOMPARE(paper.last().text.trimmed(), QStringLiteral("[开钱箱]"));
}

QTEST_GUILESS_MAIN(TstEscPos)
#include "tst_escpos.moc"
