/*
 * Prints sales receipts on ESC/POS printers and previews them on screen. Receipt::fromBill gathers
 * a sale, and layout turns it into styled Lines wrapped to Options.width columns. encode turns
 * those Lines into printer bytes: GB18030 text, an optional CODE128 barcode, a cut and an optional
 * drawer kick. decode reads such bytes back into text and <...> tokens, and paper turns those
 * tokens into Lines again, so a preview shows what the printer was sent.
 */
#include "escpos.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace EscPos {
namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

// Every code point from 0x80 up counts as two columns, so "单号：" takes 6 columns and "No." takes 3.
int charColumns(char32_t c)
{
    return c < 0x80 ? 1 : 2;
}

QString money(const Money &m, const Options &o)
{
    return m.toString(o.moneyDecimals);
}

QString rule(int width)
{
    return QString(width, QLatin1Char('-'));
}

void add(QList<Line> &out, const QStringList &texts, bool bold = false, bool doubleSize = false,
         Line::Align align = Line::Left)
{
    for (const QString &t : texts)
        out.append(Line{t, bold, doubleSize, align});
}

QByteArray gb18030(const QString &text)
{
    QStringEncoder e("GB18030");
    return e.encode(text);
}

QString fromGb18030(const QByteArray &bytes)
{
    QStringDecoder d("GB18030");
    return d.decode(bytes);
}

// Two lowercase hex digits, zero-padded: 27 gives "1b".
QString hex(unsigned char c)
{
    return QStringLiteral("%1").arg(int(c), 2, 16, QLatin1Char('0'));
}

} // namespace

int columns(const QString &text)
{
    int n = 0;
    for (const char32_t c : text.toUcs4())
        n += charColumns(c);
    return n;
}

QStringList wrap(const QString &text, int width)
{
    QStringList out;
    QString current;
    int used = 0;
    for (const char32_t c : text.toUcs4()) {
        const int w = charColumns(c);
        // A break comes before the character that would overflow, and only when the line already
        // holds something. So a character wider than width still gets a line of its own. At width
        // 4, "单号AB" gives "单号" (4 columns) and then "AB".
        if (used + w > width && !current.isEmpty()) {
            out << current;
            current.clear();
            used = 0;
        }
        current += QString::fromUcs4(&c, 1);
        used += w;
    }
    // Empty text still yields one empty line, so an empty field keeps its row.
    if (!current.isEmpty() || out.isEmpty())
        out << current;
    return out;
}

QStringList leftRight(const QString &left, const QString &right, int width)
{
    const int l = columns(left), r = columns(right);
    // This fits when at least one space separates the two texts. For example, left at 6 columns
    // and right at 5, at width 32, gives 21 spaces between them.
    if (l + 1 + r <= width)
        return {left + QString(width - l - r, QLatin1Char(' ')) + right};
    // Otherwise the left text wraps from the left, and each piece of the right text is pushed to
    // the right edge on its own line.
    QStringList out = wrap(left, width);
    for (const QString &piece : wrap(right, width))
        out << QString(width - columns(piece), QLatin1Char(' ')) + piece;
    return out;
}

Receipt Receipt::fromBill(const PosStore::Bill &bill, const QString &shopName, const QString &shopAddress,
                          const QString &shopPhone, const QDateTime &printedAt)
{
    Receipt r;
    r.shopName = shopName;
    r.shopAddress = shopAddress;
    r.shopPhone = shopPhone;
    r.code = bill.header.code;
    r.date = bill.header.date;
    r.printedAt = printedAt;
    r.cashier = bill.header.man;
    // The walk-in placeholder name is left out, so only a named customer prints a 顾客 line.
    if (bill.header.unitName != QString::fromUtf8(PosStore::WalkInName))
        r.customer = bill.header.unitName;
    r.lines = bill.lines;
    r.due = bill.due;
    // One row per payment line; a sale without any (not paid yet) took nothing but what it
    // keeps, in cash, and the change handed back: the customer gave their sum.
    for (const PosTender &t : bill.payments)
        r.payments.append(PaymentRow{t.method, t.amount, t.change, t.givesChange});
    // With no payment lines, one cash row is made. Received is what the sale took plus the change,
    // and change is the header's change. For 50 taken and 10 change, it shows 60 received and 10
    // change.
    if (r.payments.isEmpty())
        r.payments.append(PaymentRow{QStringLiteral("现金"), bill.taken + bill.header.change, bill.header.change});
    return r;
}

QList<Line> layout(const Receipt &r, const Options &o)
{
    const int w = o.width;
    // Double-size text takes twice the width, so half the columns is what fits at that size: at
    // width 32, a double-size line holds 16 columns.
    const int half = w / 2;
    QList<Line> out;
    if (!r.shopName.trimmed().isEmpty()) {
        const QString name = r.shopName.trimmed();
        // The shop's name large when it fits the half width, else bold at normal size.
        if (columns(name) <= half)
            add(out, {name}, true, true, Line::Center);
        else
            add(out, wrap(name, w), true, false, Line::Center);
    }
    if (!r.shopAddress.trimmed().isEmpty())
        add(out, wrap(r.shopAddress.trimmed(), w), false, false, Line::Center);
    if (!r.shopPhone.trimmed().isEmpty())
        add(out, wrap(QStringLiteral("电话：") + r.shopPhone.trimmed(), w), false, false, Line::Center);
    if (r.reprint)
        add(out, {QStringLiteral("（重印）")}, false, false, Line::Center);
    add(out, {rule(w)});
    add(out, wrap(QStringLiteral("单号：") + r.code, w));
    add(out, wrap(QStringLiteral("日期：") + r.date.toString(QStringLiteral("yyyy-MM-dd")), w));
    add(out, wrap(QStringLiteral("时间：") + r.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), w));
    add(out, wrap(QStringLiteral("收银员：") + r.cashier, w));
    if (!r.customer.isEmpty())
        add(out, wrap(QStringLiteral("顾客：") + r.customer, w));
    add(out, {rule(w)});

    // These totals run over all lines. netQty sums the quantities, returns included; returnedQty
    // subtracts the quantities of return lines. gross adds each quantity times its price, rounded
    // to the money decimals, and net sums the stored line amounts.
    Money netQty, returnedQty, gross, net;
    for (const PosLine &l : r.lines) {
        QString name = l.spName.trimmed().isEmpty() ? l.spCode.trimmed() : l.spName.trimmed();
        QStringList variant;
        if (!l.color.trimmed().isEmpty())
            variant << l.color.trimmed();
        if (!l.size.trimmed().isEmpty())
            variant << l.size.trimmed();
        if (!variant.isEmpty())
            name += QLatin1Char(' ') + variant.join(QLatin1Char('/'));
        if (l.isReturn())
            name = QStringLiteral("[退]") + name;
        add(out, wrap(name, w));
        add(out, leftRight(QStringLiteral("  %1 × %2").arg(l.qty.shortString(), l.jkPrice.toString(o.priceDecimals)),
                           money(l.money, o), w));
        netQty += l.qty;
        // If a return line carries qty -2, netQty falls by 2 and returnedQty rises by 2, which
        // prints as 其中退货 2.
        if (l.isReturn())
            returnedQty -= l.qty;
        gross += l.qty.times(l.price).rounded(o.moneyDecimals);
        net += l.money;
    }
    add(out, {rule(w)});
    add(out, leftRight(QStringLiteral("件数"), netQty.shortString(), w));
    if (!returnedQty.isZero())
        add(out, leftRight(QStringLiteral("其中退货"), returnedQty.shortString(), w));
    // The discount shows only when gross and net differ: 2 × 10.00 with a line amount of 18.00
    // prints 优惠 2.00.
    if (!(gross - net).isZero())
        add(out, leftRight(QStringLiteral("优惠"), money(gross - net, o), w));
    // A negative due prints as 应退 with its sign removed. It is laid out at half width because the
    // line is double size.
    const bool paysOut = r.due < Money();
    add(out, leftRight(paysOut ? QStringLiteral("应退") : QStringLiteral("应收"),
                       money(paysOut ? -r.due : r.due, o), half),
        true, true);
    for (const PaymentRow &p : r.payments) {
        // A negative received amount is a refund. It is printed as a positive amount and never
        // gets a change line.
        if (p.received < Money()) {
            add(out, leftRight(QStringLiteral("退款(%1)").arg(p.method), money(-p.received, o), w));
            continue;
        }
        add(out, leftRight(QStringLiteral("实收(%1)").arg(p.method), money(p.received, o), w));
        if (p.givesChange)
            add(out, leftRight(QStringLiteral("找零"), money(p.change, o), w));
    }
    add(out, {rule(w)});
    if (!r.footer.isEmpty())
        add(out, wrap(r.footer, w), false, false, Line::Center);
    return out;
}

QByteArray drawerKick(const QByteArray &command)
{
    // A command from the settings replaces the built-in default sequence entirely.
    if (!command.isEmpty())
        return command;
    return QByteArray("\x1B\x70\x00\x3C\xFF", 5);
}

QByteArray encode(const QList<Line> &lines, const QString &barcode, const Options &o)
{
    QByteArray b;
    b += ESC;
    b += '@';
    // This is the style after ESC @: left-aligned, not bold, normal size. A command is sent only
    // when a line's style differs from the current one, so a run of lines in the same style costs
    // no extra bytes.
    bool bold = false, big = false;
    Line::Align align = Line::Left;
    for (const Line &l : lines) {
        if (l.align != align) {
            b += bytes({ESC, 'a', char(l.align == Line::Center ? 1 : 0)});
            align = l.align;
        }
        if (l.bold != bold) {
            b += bytes({ESC, 'E', char(l.bold ? 1 : 0)});
            bold = l.bold;
        }
        if (l.doubleSize != big) {
            // 0x11 doubles both width and height; decode reads it back as <size 2x2>.
            b += bytes({GS, '!', char(l.doubleSize ? 0x11 : 0x00)});
            big = l.doubleSize;
        }
        b += gb18030(l.text);
        b += LF;
    }
    // Bold and size are reset before the barcode, so the text under the bars prints plain.
    if (bold)
        b += bytes({ESC, 'E', 0});
    if (big)
        b += bytes({GS, '!', 0});
    // Bill codes are ASCII; anything else has no CODE128 form and is left to the printed text.
    const QByteArray code = barcode.toLatin1();
    // Only printable ASCII of up to 60 characters is accepted. With the two-byte prefix, the data
    // length stays within the single count byte that GS k sends.
    const bool printable = !barcode.isEmpty() && barcode.size() <= 60
                           && std::all_of(barcode.begin(), barcode.end(),
                                          [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
    if (o.barcode && printable) {
        if (align != Line::Center)
            b += bytes({ESC, 'a', 1});
        align = Line::Center;
        b += bytes({GS, 'h', char(60)});  // height in dots
        b += bytes({GS, 'w', char(2)});   // module width
        b += bytes({GS, 'H', char(2)});   // the text below the bars
        // The two-byte prefix "{B" goes before the code, and decode strips it again when reading
        // CODE128 data.
        const QByteArray data = QByteArray("{B") + code;
        b += bytes({GS, 'k', char(73), char(data.size())});
        b += data; // printed as it comes, no line feed needed
    }
    if (align != Line::Left)
        b += bytes({ESC, 'a', 0});
    b += bytes({ESC, 'd', char(4)}); // the last line past the cutter
    b += bytes({GS, 'V', char(1)});  // partial cut
    if (o.openDrawer)
        b += drawerKick(o.drawerCommand);
    return b;
}

QStringList decode(const QByteArray &bytes)
{
    QStringList out;
    QByteArray text;
    auto flushText = [&] {
        out << fromGb18030(text);
        text.clear();
    };
    // Past the end, at() gives 0, so a command cut short reads zeros instead of running off the
    // array.
    const auto at = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : 0; };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        if (c == LF) {
            flushText();
            ++i;
        } else if (c == ESC && i + 1 < bytes.size()) {
            const unsigned char op = at(i + 1);
            switch (op) {
            case '@':
                out << QStringLiteral("<init>");
                i += 2;
                break;
            case 'E':
                out << (at(i + 2) & 1 ? QStringLiteral("<bold on>") : QStringLiteral("<bold off>"));
                i += 3;
                break;
            case 'a':
                out << (at(i + 2) == 1 || at(i + 2) == '1' ? QStringLiteral("<align center>")
                        : at(i + 2) == 2 || at(i + 2) == '2' ? QStringLiteral("<align right>")
                                                             : QStringLiteral("<align left>"));
                i += 3;
                break;
            case 'd':
                out << QStringLiteral("<feed %1>").arg(at(i + 2));
                i += 3;
                break;
            // The drawer command takes three parameter bytes, so it spans five bytes in all.
            case 'p':
                out << QStringLiteral("<drawer %1 %2 %3>").arg(at(i + 2)).arg(at(i + 3)).arg(at(i + 4));
                i += 5;
                break;
            default:
                out << QStringLiteral("<ESC %1>").arg(hex(op));
                i += 2;
                break;
            }
        } else if (c == GS && i + 1 < bytes.size()) {
            const unsigned char op = at(i + 1);
            switch (op) {
            case '!': {
                const unsigned char n = at(i + 2);
                out << QStringLiteral("<size %1x%2>").arg(((n >> 4) & 7) + 1).arg((n & 7) + 1);
                i += 3;
                break;
            }
            case 'h':
            case 'w':
            case 'H':
                i += 3; // barcode height, width and text position: part of the barcode's look
                break;
            case 'V': {
                const unsigned char m = at(i + 2);
                out << QStringLiteral("<cut>");
                // An m of 65 or 66 carries one more byte, so the command takes four bytes instead
                // of three.
                i += (m == 65 || m == 66) ? 4 : 3;
                break;
            }
            case 'k': {
                const unsigned char m = at(i + 2);
                // From 65 up, a count byte n precedes n data bytes. For m 73 with the data
                // "{B123", the token is <barcode CODE128 123>.
                if (m >= 65) {
                    const int n = at(i + 3);
                    QByteArray data = bytes.mid(i + 4, n);
                    const char *kind = m == 73 ? "CODE128" : "BARCODE";
                    if (m == 73 && data.startsWith('{') && data.size() >= 2)
                        data = data.mid(2);
                    out << QStringLiteral("<barcode %1 %2>").arg(QLatin1String(kind), QString::fromLatin1(data));
                    i += 4 + n;
                } else {
                    // The older form: data ended by NUL.
                    qsizetype end = bytes.indexOf('\0', i + 3);
                    if (end < 0)
                        end = bytes.size();
                    out << QStringLiteral("<barcode %1>").arg(QString::fromLatin1(bytes.mid(i + 3, end - i - 3)));
                    // The index moves past the NUL, or to one past the end when no NUL was found,
                    // which ends the loop.
                    i = end + 1;
                }
                break;
            }
            default:
                out << QStringLiteral("<GS %1>").arg(hex(op));
                i += 2;
                break;
            }
        } else {
            text += char(c);
            ++i;
        }
    }
    // Text not ended by an LF is still flushed as a last line.
    if (!text.isEmpty())
        flushText();
    return out;
}

QList<Line> paper(const QStringList &decoded, int width)
{
    QList<Line> out;
    Line style;
    const auto put = [&](Line l) {
        // Double-size text is drawn by following each character with as many spaces as its column
        // count, so "AB" becomes "A B " and keeps twice its width.
        if (l.doubleSize) {
            QString wide;
            for (const char32_t c : l.text.toUcs4())
                wide += QString::fromUcs4(&c, 1) + QString(charColumns(c), QLatin1Char(' '));
            l.text = wide;
        }
        // Centering pads with half the spare columns: "合计" (4 columns) at width 32 gets 14 spaces,
        // and text wider than the paper gets none.
        if (l.align == Line::Center)
            l.text = QString(std::max(0, (width - columns(l.text)) / 2), QLatin1Char(' ')) + l.text;
        out.append(l);
    };
    for (const QString &d : decoded) {
        // A token needs at least one character between < and >, so a bare "<>" passes through as
        // text.
        const bool command = d.size() > 2 && d.startsWith(QLatin1Char('<')) && d.endsWith(QLatin1Char('>'));
        if (!command) {
            // A text line takes the style current at that point in the stream.
            Line l = style;
            l.text = d;
            put(l);
            continue;
        }
        const QString c = d.mid(1, d.size() - 2);
        // <init> restores the default Line style. Any size other than 1x1 counts as double. Any
        // alignment other than center, right included, is shown left. A feed adds that many empty
        // lines.
        if (c == QLatin1String("init"))
            style = Line{};
        else if (c == QLatin1String("bold on") || c == QLatin1String("bold off"))
            style.bold = c == QLatin1String("bold on");
        else if (c.startsWith(QLatin1String("size ")))
            style.doubleSize = c != QLatin1String("size 1x1");
        else if (c.startsWith(QLatin1String("align ")))
            style.align = c == QLatin1String("align center") ? Line::Center : Line::Left;
        else if (c.startsWith(QLatin1String("barcode ")))
            put(Line{QStringLiteral("[条码 %1]").arg(c.section(QLatin1Char(' '), -1)), false, false, Line::Center});
        else if (c.startsWith(QLatin1String("feed ")))
            for (int i = c.mid(5).toInt(); i > 0; --i)
                put(Line{});
        else if (c == QLatin1String("cut"))
            put(Line{QStringLiteral("- - 切纸 - -"), false, false, Line::Center});
        else if (c.startsWith(QLatin1String("drawer ")))
            put(Line{QStringLiteral("[开钱箱]"), false, false, Line::Center});
    }
    return out;
}

} // namespace EscPos
