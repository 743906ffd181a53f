/*
 * Turns a PosShifts::Summary into receipt-printer lines fitted to a width of w columns: the shop
 * and title, the shift's facts, the float and cash movements, one block per payment method, the
 * totals, and room for two signatures. Every row goes through add, which gives a list of texts one
 * shared style. row spreads a label and a value across the width with EscPos::leftRight. text
 * drops the styling so the same report can be shown as plain lines.
 */
#include "shiftreport.h"

namespace ShiftReport {
namespace {

using EscPos::Line;

// Appends one Line per text, all with the same bold, size and alignment; the results of row and
// wrap are lists, so one call can add several lines.
void add(QList<Line> &out, const QStringList &texts, bool bold = false, bool doubleSize = false,
         Line::Align align = Line::Left)
{
    for (const QString &t : texts)
        out.append(Line{t, bold, doubleSize, align});
}

// A null time prints as 未交班 rather than as an empty date; for closedAt that means the shift is
// still open.
QString when(const QDateTime &t)
{
    return t.isNull() ? QStringLiteral("未交班") : t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

QList<Line> layout(const PosShifts::Summary &s, const QString &shopName, int w, int decimals)
{
    const auto money = [decimals](const Money &m) { return m.toString(decimals); };
    const auto row = [w](const QString &left, const QString &right) { return EscPos::leftRight(left, right, w); };
    const QString rule(w, QLatin1Char('-'));
    QList<Line> out;
    if (!shopName.trimmed().isEmpty())
        add(out, EscPos::wrap(shopName.trimmed(), w), true, false, Line::Center);
    const QString title = s.shift.isOpen() ? QStringLiteral("班次报表（未交班）") : QStringLiteral("交班报表");
    // The title goes double size only when it fits in half the width, since double size doubles
    // each character's width; with w = 32 that means at most 16 columns.
    add(out, {title}, true, EscPos::columns(title) <= w / 2, Line::Center);
    add(out, {rule});
    add(out, row(QStringLiteral("班次"), QString::number(s.shift.id)));
    add(out, row(QStringLiteral("收银机"), s.shift.till));
    add(out, row(QStringLiteral("收银员"), s.shift.cashier));
    add(out, row(QStringLiteral("开班"), when(s.shift.openedAt)));
    add(out, row(QStringLiteral("交班"), when(s.shift.closedAt)));
    // The closer is printed only when someone other than the shift's own cashier closed it.
    if (!s.shift.closedBy.isEmpty() && s.shift.closedBy != s.shift.cashier)
        add(out, row(QStringLiteral("交班人"), s.shift.closedBy));
    add(out, row(QStringLiteral("单据数"), QString::number(s.tickets)));
    add(out, {rule});
    add(out, row(QStringLiteral("备用金"), money(s.shift.openFloat)));
    add(out, row(QStringLiteral("存入现金"), money(s.cashIn())));
    add(out, row(QStringLiteral("取出现金"), money(s.cashOut())));
    // Each movement is indented under the totals with its time and reason; amounts keep their
    // sign, so money taken out prints negative.
    for (const PosShifts::CashMove &m : s.moves)
        add(out, row(QStringLiteral("  %1 %2").arg(m.at.toString(QStringLiteral("HH:mm")), m.reason), money(m.amount)));
    for (const PosShifts::MethodTotal &t : s.methods) {
        add(out, {rule});
        add(out, {QStringLiteral("【%1】").arg(t.name)}, true);
        add(out, row(QStringLiteral("收款"), money(t.tendered)));
        // 找零 shows for a method that gives change, and also for one that doesn't but still has
        // change recorded, so a nonzero figure is never left out.
        if (t.givesChange || !t.change.isZero())
            add(out, row(QStringLiteral("找零"), money(t.change)));
        add(out, row(QStringLiteral("退款"), money(t.paidOut)));
        add(out, row(QStringLiteral("应有"), money(t.expected)), true);
        if (t.counted) {
            add(out, row(QStringLiteral("实点"), money(t.countedAmount)));
            // The difference is bold only when it is nonzero, so a shortage or surplus stands out.
            add(out, row(QStringLiteral("差额"), money(t.difference())), !t.difference().isZero());
        }
    }
    add(out, {rule});
    add(out, row(QStringLiteral("应有合计"), money(s.expectedTotal())), true);
    // An open shift has no counts yet, so only the expected total prints; once closed, counted 980
    // against expected 1000 prints a difference of −20.
    if (!s.shift.isOpen()) {
        add(out, row(QStringLiteral("实点合计"), money(s.countedTotal())), true);
        add(out, row(QStringLiteral("差额合计"), money(s.countedTotal() - s.expectedTotal())), true);
    }
    if (!s.shift.note.isEmpty())
        add(out, EscPos::wrap(QStringLiteral("备注：") + s.shift.note, w));
    add(out, {rule});
    // Each label is followed by an empty line, leaving space to sign.
    add(out, {QStringLiteral("收银员签字："), QString(), QStringLiteral("店长签字："), QString()});
    return out;
}

QStringList text(const QList<Line> &lines)
{
    QStringList out;
    for (const Line &l : lines)
        out << l.text;
    return out;
}

} // namespace ShiftReport
