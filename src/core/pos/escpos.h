#pragma once

#include "core/pos/possale.h"
#include "core/pos/posstore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Receipts for thermal printers that speak ESC/POS (58 mm: 32 columns, 80 mm: 48 columns), in
// two steps: a stored sale is laid out as lines of text with their styles (Receipt), then the
// lines are encoded into the printer's bytes in GB18030. decode() reads such bytes back into
// lines with the commands named, for a text preview and for checking what was sent.
namespace EscPos {

// Columns a text takes on the printer: in Chinese mode every non-ASCII character (a CJK
// character, "×", "￥") prints as a full-width glyph of two columns, ASCII as one.
int columns(const QString &text);
// The text broken into pieces of at most `width` columns (never inside a character); an empty
// text gives one empty line.
QStringList wrap(const QString &text, int width);
// `left` and `right` on one line of `width` columns, the right one flush right; when both do
// not fit, `left` on its own lines and `right` flush right under it.
QStringList leftRight(const QString &left, const QString &right, int width);

// One payment row of a receipt, one per payment line of the sale: what the customer handed
// over by the method and, for a method that gives change (cash), the change.
struct PaymentRow
{
    QString method;  // "现金"
    Money received;  // 实收 (negative: paid out to the customer)
    Money change;    // 找零
    bool givesChange = true; // prints a 找零 row
};

// What a receipt says, taken from the stored sale.
struct Receipt
{
    QString shopName, shopAddress, shopPhone;
    QString code;
    QDate date;
    QDateTime printedAt;
    QString cashier;
    QString customer;   // empty for a walk-in customer
    QList<PosLine> lines;
    Money due;          // 应收 (negative: the ticket pays out)
    QList<PaymentRow> payments;
    bool reprint = false;
    QString footer = QStringLiteral("谢谢惠顾，欢迎再次光临！");

    // A stored sale: its cash row received = taken + change, as the till stored them.
    static Receipt fromBill(const PosStore::Bill &bill, const QString &shopName, const QString &shopAddress,
                            const QString &shopPhone, const QDateTime &printedAt);
};

struct Options
{
    int width = 32; // columns: 32 (58 mm) or 48 (80 mm)
    int priceDecimals = 2, moneyDecimals = 2;
    bool barcode = true;
    bool openDrawer = false;
    QByteArray drawerCommand; // empty: ESC p 0 60 255
};

// A laid-out line: its text (already fitted to the width at its size) and how it prints.
struct Line
{
    enum Align
    {
        Left,
        Center
    };
    QString text;
    bool bold = false;
    bool doubleSize = false; // twice as wide and high: half the columns
    Align align = Left;
};

// The receipt as lines of text, each fitting `options.width` columns at its size.
QList<Line> layout(const Receipt &receipt, const Options &options);
// The printer's bytes: ESC @, the lines in GB18030 with ESC E / GS ! around the styled ones, a
// CODE128 barcode of the bill code (GS k), a feed and the cut (GS V), and the drawer kick
// (ESC p) when asked.
QByteArray encode(const QList<Line> &lines, const QString &barcode, const Options &options);
inline QByteArray encode(const Receipt &receipt, const Options &options)
{
    return encode(layout(receipt, options), receipt.code, options);
}

// The drawer kick alone: the command bytes or, when empty, ESC p 0 60 255.
QByteArray drawerKick(const QByteArray &command);

// The bytes read back: each text line (GB18030) as it prints, each command as a line of its own
// in angle brackets: "<init>", "<bold on>", "<bold off>", "<size 2x2>", "<size 1x1>",
// "<align center>", "<align left>", "<barcode CODE128 text>", "<feed n>", "<cut>",
// "<drawer m t1 t2>"; an unknown ESC/GS sequence as "<ESC xx>" / "<GS xx>".
QStringList decode(const QByteArray &bytes);

// What the paper shows, as lines of `width` columns for a text preview, from decoded bytes: each
// text line with the style in force where it printed, spaced out to its printed width (a
// double-size character takes twice its columns: it is followed by as many spaces) and centred
// when centred; the barcode, the feed, the cut and the drawer kick as lines of their own
// ("[条码 code]", blank lines, "- - 切纸 - -", "[开钱箱]"). Other commands print nothing.
QList<Line> paper(const QStringList &decoded, int width);

} // namespace EscPos
