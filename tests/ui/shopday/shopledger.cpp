/*
 * Keeps an in-memory ledger of the bills a test day should have made, fed one fact at a time
 * through apply, and checks the shop's database against it. Facts create or change Bill entries
 * keyed by their tag, while snapshot and restore copy the whole bill map. stock, owed,
 * bankMovements and settledFen derive totals from confirmed, undeleted bills using the Rules
 * table. compareStored runs every compare method over tables read through SQL and returns one line
 * of text per difference, and expectedReport builds what each named report should show from the
 * same totals. Money is kept as whole fen, and stored decimals are rounded to fen before any
 * comparison.
 */
#include "shopledger.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <cmath>

namespace {

// The shop's rules, as the ledger states them: what a confirmed goods bill of each kind does
// to its warehouse's stock (pieces, pieces that carry a cost, cost) and to what its partner
// owes. Average cost is what the receipts cost over the pieces they brought: purchases, their
// returns, other receipts and transfers in (when priced) carry cost; sales, returns from
// customers, other issues, transfers out and stocktakes move pieces only.
struct KindRule
{
    // kind is the name a fact uses; header and lines name the tables compareGoods reads the bill's
    // header and its goods lines from.
    const char *kind;
    const char *header;
    const char *lines;
    // stock() multiplies a line's qty by pieces and costed, and its money by cost, so 0 leaves
    // that part alone. For example, a CKTH line of 3 pieces worth 60.00 takes away 3 pieces, 3
    // costed pieces and 6000 fen of cost.
    int pieces, costed, cost; // signs
    // 0 for kinds that touch no partner; owed() counts a kind only when this equals the side it
    // was asked for.
    char side;                // what the partner's balance is: 'R' receivable, 'P' payable
    int owedSign;             // +1 raises that balance, -1 (a return) lowers it
    // Whether the header keeps NotGetMoney and GetedMoney; for the other kinds compareGoods
    // selects zeros in their place.
    bool trade;
};

// rule() searches this table row by row, and compareStored checks the kinds in this order. The +1
// signs of the CKDB row apply to wh2; stock() takes the pieces out of wh separately.
const KindRule Rules[] = {
    {"CKJH", "CKJH", "CKJH_2", 1, 1, 1, 'P', 1, true},
    {"CKTH", "CKTH", "CKTH_2", -1, -1, -1, 'P', -1, true},
    {"SXCH", "SXCH", "SXCH_2", -1, 0, 0, 'R', 1, true},
    {"SXTH", "SXTH", "SXTH_2", 1, 0, 0, 'R', -1, true},
    {"SPRK", "SPRK", "SPRK_2", 1, 1, 1, 0, 0, false},
    {"SPCK", "SPCK", "SPCK_2", -1, 0, 0, 0, 0, false},
    {"CKDB", "CKDB", "CKDB_2", 1, 1, 1, 0, 0, false}, // into wh2, out of wh
    {"KCPD", "KCPD", "KCPD_2", 1, 0, 0, 0, 0, false},
};

// Returns a pointer into the static table, or nullptr for a kind that has no row: POS, opening
// balances and money bills.
const KindRule *rule(const QString &kind)
{
    for (const KindRule &r : Rules) {
        if (kind == QLatin1String(r.kind))
            return &r;
    }
    return nullptr;
}

// The demonstration shop's colour and size codes, as its barcodes spell them
// (style + colour code + size code).
const QHash<QString, QString> &colours()
{
    // Keys are the two characters at positions 5–6 of a nine-character barcode; parseLines rejects
    // a line whose key is missing here.
    static const QHash<QString, QString> c = {{"01", "黑色"}, {"02", "白色"}, {"03", "红色"},
                                              {"04", "藏青"}, {"05", "卡其"}, {"06", "粉色"}};
    return c;
}
const QHash<QString, QString> &sizes()
{
    // Keys are the barcode's last two characters, and an unknown one makes the line invalid as
    // well.
    static const QHash<QString, QString> s = {{"01", "S"},   {"02", "M"},   {"03", "L"},
                                              {"04", "XL"},  {"05", "XXL"}, {"06", "110"},
                                              {"07", "120"}, {"08", "130"}};
    return s;
}

qint64 fenOf(const QVariant &v)
{
    // Rounds to the nearest fen, so a stored 19.99, which is 1998.999… after the multiplication,
    // still becomes 1999.
    return qint64(std::llround(v.toDouble() * 100.0));
}

QString key(int wh, const QString &style, const QString &colour, const QString &size)
{
    // The same text keys stock(), compareStock and the reports, so they must all be built here.
    // expectedReport reads the style back as section 1 after the warehouse.
    return QStringLiteral("%1/%2/%3/%4").arg(wh).arg(style, colour, size);
}

// name=value words before the colon of a fact.
QHash<QString, QString> options(const QStringList &words)
{
    QHash<QString, QString> o;
    for (const QString &w : words) {
        const qsizetype eq = w.indexOf(QLatin1Char('='));
        // Words without '=' or starting with '=' are skipped; when a name repeats, the last value
        // wins because insert replaces it.
        if (eq > 0)
            o.insert(w.left(eq), w.mid(eq + 1));
    }
    return o;
}

// Reads all remaining rows of an already executed query, trimming each value of surrounding spaces
// so it compares with the ledger's text.
QList<QStringList> rows(QSqlQuery &q, int columns)
{
    QList<QStringList> out;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < columns; ++i)
            r << q.value(i).toString().trimmed();
        out << r;
    }
    return out;
}

// "style/colour/size pieces money" of a goods line, as the ledger writes it too.
QString goodsLineText(const QString &style, const QString &colour, const QString &size, qint64 qty,
                      qint64 moneyFen)
{
    // Stored lines and ledger lines both go through this format, so compareLines compares like
    // with like, for example "A1234/黑色/M 2 39.80".
    return QStringLiteral("%1/%2/%3 %4 %5").arg(style, colour, size).arg(qty).arg(ShopLedger::fenText(moneyFen));
}

// The stored goods lines by bill, from (BillCode, SpCode, SpColor, SpSize, qty, money) rows.
QHash<QString, QStringList> goodsLines(QSqlQuery &q)
{
    QHash<QString, QStringList> out;
    // Quantity is rounded to whole pieces and money to fen before formatting, the same way the
    // ledger's lines are written.
    for (const QStringList &row : rows(q, 6))
        out[row.at(0)] << goodsLineText(row.at(1), row.at(2), row.at(3), std::llround(row.at(4).toDouble()),
                                        std::llround(row.at(5).toDouble() * 100));
    return out;
}

// A bill's stored lines against the ledger's, in any order.
void compareLines(QStringList &problems, const QString &name, QStringList got, QStringList want)
{
    // Sorting both lists makes line order irrelevant while duplicate lines still have to match in
    // number.
    got.sort();
    want.sort();
    if (got != want)
        problems << QStringLiteral("%1: stored lines [%2], ledger [%3]")
                        .arg(name, got.join(QStringLiteral("; ")), want.join(QStringLiteral("; ")));
}

// Stored codes the day made nothing of: "<what> <code> is stored but the day made no such ...".
template <typename Stored>
void unexpected(QStringList &problems, const QString &what, const Stored &stored,
                const QSet<QString> &expected, const QString &thing)
{
    // Works on any container whose iterators have key(); the callers pass a QHash of the stored
    // bills keyed by code.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!expected.contains(it.key()))
            problems << QStringLiteral("%1 %2 is stored but the day made no such %3").arg(what, it.key(), thing);
    }
}

} // namespace

bool ShopLedger::parseFen(const QString &text, qint64 *fen)
{
    // Accepts an optional minus sign, whole digits and one or two decimals, such as "12", "-3.5"
    // or "0.05". It rejects "1.", ".5", "1.234", "+1" and grouped digits.
    static const QRegularExpression amount(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = amount.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    qint64 v = m.captured(2).toLongLong() * 100;
    const QString dec = m.captured(3);
    if (!dec.isEmpty())
        v += dec.size() == 1 ? dec.toLongLong() * 10 : dec.toLongLong();
    *fen = m.captured(1).isEmpty() ? v : -v;
    return true;
}

QString ShopLedger::fenText(qint64 fen)
{
    // Formats the magnitude so a negative remainder never prints; -50 becomes "-0.50" and 1999
    // becomes "19.99".
    const qint64 a = fen < 0 ? -fen : fen;
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QStringList ShopLedger::Bill::lineTexts(bool withMoney) const
{
    QStringList out;
    // With withMoney false every line shows 0.00, which is how a stocktake's lines are read back,
    // since their money column is selected as 0.
    for (const Line &l : lines)
        out << goodsLineText(l.style, l.colour, l.size, l.qty, withMoney ? l.moneyFen() : 0);
    return out;
}

qint64 ShopLedger::Bill::totalFen() const
{
    // Money bills and opening balances total their settle lines; every other kind totals its goods
    // lines.
    if (kind == QLatin1String("JHFK") || kind == QLatin1String("SXSK") ||
        kind == QLatin1String("SRDJ") || kind == QLatin1String("ZCDJ") ||
        kind == QLatin1String("YS") || kind == QLatin1String("YF")) {
        qint64 t = 0;
        for (const Settle &s : settles)
            t += s.fen;
        return t;
    }
    qint64 t = 0;
    for (const Line &l : lines)
        t += l.moneyFen();
    return t;
}

QString ShopLedger::code(const QString &tag) const
{
    // An unknown tag gives an empty code, because value() returns a default Bill.
    return m_bills.value(tag).code;
}

QString ShopLedger::parseLines(const QString &text, Bill *b) const
{
    // Clearing first makes a repeated fact replace the lines instead of adding to them.
    b->lines.clear();
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = part.simplified().split(QLatin1Char(' '));
        // A barcode has nine characters: a 5-character style, a colour code and a size code.
        // "A12340102" gives style A1234, 黑色 and M.
        if (w.size() != 3 || w.at(0).size() != 9)
            return QStringLiteral("a line is \"BARCODE QTY PRICE\": ") + part;
        Line l;
        l.style = w.at(0).left(5);
        l.colour = colours().value(w.at(0).mid(5, 2));
        l.size = sizes().value(w.at(0).mid(7, 2));
        bool ok = false;
        l.qty = w.at(1).toLongLong(&ok);
        // A non-integer quantity, an unknown colour or size code, or a price that parseFen rejects
        // fails the whole fact. apply then returns without storing the partly filled bill.
        if (!ok || l.colour.isEmpty() || l.size.isEmpty() || !parseFen(w.at(2), &l.priceFen))
            return QStringLiteral("not a line: ") + part;
        b->lines << l;
    }
    return {};
}

QString ShopLedger::parseSettles(const QString &text, Bill *b) const
{
    // Like parseLines, this replaces any settles an earlier fact gave the same tag.
    b->settles.clear();
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = part.simplified().split(QLatin1Char(' '));
        Settle s;
        if (w.size() != 2 || !parseFen(w.at(1), &s.fen))
            return QStringLiteral("a line is \"NAME AMOUNT\": ") + part;
        (b->kind == QLatin1String("JHFK") || b->kind == QLatin1String("SXSK") ? s.billTag : s.name) =
            w.at(0);
        b->settles << s;
    }
    return {};
}

QString ShopLedger::apply(const QString &fact, const std::function<QString()> &codeOnScreen)
{
    // A fact reads "VERB TAG words : BODY". The separator needs spaces around the colon, so a word
    // like "by=微信:119" is never taken for it.
    const qsizetype colon = fact.indexOf(QStringLiteral(" : "));
    const QStringList head = (colon < 0 ? fact : fact.left(colon)).simplified().split(QLatin1Char(' '));
    const QString body = colon < 0 ? QString() : fact.mid(colon + 3);
    const QString verb = head.value(0);
    const QString tag = head.value(1);
    // Every verb needs a tag, snapshot and restore included, since they use it as the snapshot's
    // name.
    if (tag.isEmpty())
        return QStringLiteral("a fact names its bill");

    // "snapshot NAME" keeps the ledger as it is (a backup); "restore NAME" takes it back.
    if (verb == QLatin1String("snapshot")) {
        // Keeps a value copy of the whole map, so later facts leave it unchanged; reusing a name
        // overwrites the older snapshot.
        m_snapshots.insert(tag, m_bills);
        return {};
    }
    if (verb == QLatin1String("restore")) {
        if (!m_snapshots.contains(tag))
            return QStringLiteral("no snapshot ") + tag;
        // Replaces every bill, including bills made after the snapshot; the snapshots themselves
        // are kept.
        m_bills = m_snapshots.value(tag);
        return {};
    }
    if (verb == QLatin1String("confirm") || verb == QLatin1String("unconfirm") ||
        verb == QLatin1String("delete")) {
        if (!m_bills.contains(tag))
            return QStringLiteral("no bill ") + tag;
        // These verbs only set flags. A deleted bill stays in the map, so its tag still names it
        // while the sums and checks skip it.
        Bill &b = m_bills[tag];
        if (verb == QLatin1String("delete"))
            b.deleted = true;
        else
            b.confirmed = verb == QLatin1String("confirm");
        return {};
    }

    // The fact works on a copy, so a fact that fails leaves the stored bill unchanged.
    Bill b = m_bills.value(tag);
    const QString before = b.kind;
    const QHash<QString, QString> o = options(head.mid(2));
    if (verb == QLatin1String("bill") || verb == QLatin1String("settle") ||
        verb == QLatin1String("fee")) {
        // For these verbs the kind is the third word. Only "bill" must name a Rules row; settle
        // and fee kinds are checked against no table here.
        b.kind = head.value(2);
        if (verb == QLatin1String("bill") && !rule(b.kind))
            return QStringLiteral("no goods kind ") + b.kind;
    } else if (verb == QLatin1String("opening")) {
        // An opening balance: YS owed to us, YF owed by us; it counts from the day it is kept.
        b.kind = head.value(2);
        if (b.kind != QLatin1String("YS") && b.kind != QLatin1String("YF"))
            return QStringLiteral("an opening balance is YS or YF");
        qint64 fen = 0;
        if (!parseFen(body, &fen))
            return QStringLiteral("an opening balance says its amount");
        // An opening balance is a single settle with no bill tag: totalFen sums it, no other
        // bill's settledFen counts it, and it is confirmed at once.
        b.settles = {Settle{{}, QStringLiteral("opening"), fen}};
        b.confirmed = true;
    } else if (verb == QLatin1String("till")) {
        b.kind = QStringLiteral("POS");
        // "held" (F1) keeps the ticket unpaid; otherwise it says what was taken.
        b.confirmed = !head.contains(QStringLiteral("held"));
        b.paidFen = 0;
        // A checked-out ticket must say paid=; a held one keeps paidFen at 0.
        if (b.confirmed && !parseFen(o.value(QStringLiteral("paid")), &b.paidFen))
            return QStringLiteral("a sale at the till says what was paid");
        b.byMethod.clear();
        b.byFen = 0;
        if (o.contains(QStringLiteral("by"))) {
            const QString by = o.value(QStringLiteral("by"));
            // For "by=微信:119" the method is 微信 and byFen is 11900. Everything after the first
            // colon is the amount.
            b.byMethod = by.section(QLatin1Char(':'), 0, 0);
            if (b.byMethod.isEmpty() || !parseFen(by.section(QLatin1Char(':'), 1), &b.byFen))
                return QStringLiteral("by= says a method and its amount (by=微信:119)");
        }
    } else {
        return QStringLiteral("no such fact");
    }
    // A tag keeps its first kind for good: after "bill T1 SXCH", the fact "bill T1 CKJH" is
    // refused.
    if (!before.isEmpty() && before != b.kind)
        return QStringLiteral("%1 already names a bill of another kind (%2)").arg(tag, before);
    const QString wh = o.value(QStringLiteral("wh"));
    // "wh=1>2" gives wh 1 and wh2 2; a part that is missing or not numeric becomes 0. These
    // options are set again on every fact, so a later fact without wh= resets wh to 0.
    b.wh = wh.section(QLatin1Char('>'), 0, 0).toInt();
    b.wh2 = wh.section(QLatin1Char('>'), 1, 1).toInt();
    b.partner = o.value(QStringLiteral("to"));
    b.bank = o.value(QStringLiteral("bank")).toInt();
    // An opening balance's body is its amount, which was already parsed above.
    const QString why = verb == QLatin1String("opening") ? QString()
                        : verb == QLatin1String("bill") || verb == QLatin1String("till")
                            ? parseLines(body, &b)
                            : parseSettles(body, &b);
    if (!why.isEmpty())
        return why;
    // A bill made where no window shows it (another workstation) names its code.
    if (b.code.isEmpty())
        b.code = o.value(QStringLiteral("code"));
    if (b.code.isEmpty()) {
        // The till starts the next sale at once: its ticket is the one stored ticket no tag
        // names yet.
        b.code = b.kind == QLatin1String("POS") ? unboundTicket() : codeOnScreen();
        if (b.code.isEmpty())
            return QStringLiteral("no bill code on the screen for ") + tag;
        // (A deleted bill's code may be drawn again: goods bills count on from the last
        // stored code.)
        for (const Bill &other : std::as_const(m_bills)) {
            if (other.code == b.code && other.kind == b.kind && !other.deleted)
                return QStringLiteral("the code %1 is already the bill of another tag").arg(b.code);
        }
    }
    // Reached only after every check has passed, so a stored bill is always complete.
    m_bills.insert(tag, b);
    return {};
}

QString ShopLedger::unboundTicket() const
{
    QSqlQuery q(m_db);
    QStringList unbound;
    // A failed query leaves the list empty, which apply reports as no bill code on the screen.
    if (q.exec(QStringLiteral("SELECT BillCode FROM SXPOS"))) {
        while (q.next()) {
            const QString code = q.value(0).toString().trimmed();
            bool known = false;
            // Each stored ticket is checked against every POS bill the ledger holds.
            for (const Bill &b : m_bills)
                known = known || (b.kind == QLatin1String("POS") && b.code == code);
            if (!known)
                unbound << code;
        }
    }
    // With no untagged ticket, or more than one, the result is empty and apply reports no code.
    return unbound.size() == 1 ? unbound.first() : QString();
}

qint64 ShopLedger::settledFen(const QString &tag) const
{
    // A receipt's line against a return is negative (it gives back); the return keeps what
    // was set off as a positive settled amount.
    const QString kind = m_bills.value(tag).kind;
    // Example: for an SXTH tag, a receipt line of -20.00 against it counts as 2000 fen settled.
    const int sign = kind == QLatin1String("SXTH") || kind == QLatin1String("CKTH") ? -1 : 1;
    qint64 fen = 0;
    // Only confirmed, undeleted settling bills count, so a draft receipt settles nothing yet.
    for (const Bill &b : m_bills) {
        if (b.deleted || !b.confirmed)
            continue;
        for (const Settle &s : b.settles) {
            if (s.billTag == tag)
                fen += sign * s.fen;
        }
    }
    return fen;
}

QMap<ShopLedger::StockKey, ShopLedger::StockRow> ShopLedger::stock() const
{
    QMap<StockKey, StockRow> out;
    for (const Bill &b : m_bills) {
        if (b.deleted || !b.confirmed)
            continue;
        const KindRule *r = rule(b.kind);
        // POS has no Rules row and is handled on its own: till lines only take pieces out.
        const bool till = b.kind == QLatin1String("POS");
        if (!r && !till)
            continue;
        for (const Line &l : b.lines) {
            if (till) {
                // A till sale lowers the count of its warehouse and touches neither costed pieces
                // nor cost.
                out[key(b.wh, l.style, l.colour, l.size)].count -= l.qty;
                continue;
            }
            const bool transfer = b.kind == QLatin1String("CKDB");
            // A transfer's pieces without a price arrive without a cost.
            const qint64 costed = transfer && l.moneyFen() == 0 ? 0 : l.qty;
            StockRow &in = out[key(transfer ? b.wh2 : b.wh, l.style, l.colour, l.size)];
            in.count += r->pieces * l.qty;
            in.costQty += r->costed * costed;
            in.costFen += r->cost * l.moneyFen();
            // Pieces leave the sending warehouse as they leave by a sale: its average cost
            // stays what its receipts made it.
            if (transfer)
                out[key(b.wh, l.style, l.colour, l.size)].count -= l.qty;
        }
    }
    // Drops rows that net to zero, just as compareStock skips zero stored rows, so the two maps
    // compare like with like.
    for (auto it = out.begin(); it != out.end();) {
        if (it->count == 0 && it->costQty == 0 && it->costFen == 0)
            it = out.erase(it);
        else
            ++it;
    }
    return out;
}

QMap<int, qint64> ShopLedger::bankMovements() const
{
    QMap<int, qint64> out;
    for (const Bill &b : m_bills) {
        if (b.deleted || !b.confirmed || b.bank == 0)
            continue;
        // SXSK and SRDJ bring money in; every other bill with a bank takes money out. For example,
        // an SXSK of 300.00 and a ZCDJ of 50.00, both on bank 2, give 25000.
        const int sign = b.kind == QLatin1String("SXSK") || b.kind == QLatin1String("SRDJ") ? 1 : -1;
        out[b.bank] += sign * b.totalFen();
    }
    return out;
}

QMap<QString, qint64> ShopLedger::owed(char side) const
{
    // Every confirmed bill of the side, less what settled it; an opening balance counts as a
    // bill; a ticket at the till with a named customer counts for what it did not take.
    QMap<QString, qint64> out;
    for (auto it = m_bills.cbegin(); it != m_bills.cend(); ++it) {
        const Bill &b = *it;
        if (b.deleted || !b.confirmed)
            continue;
        const KindRule *r = rule(b.kind);
        // YS counts on the receivable side and YF on the payable side.
        const bool opening = b.kind == QLatin1String(side == 'R' ? "YS" : "YF");
        if (opening || (r && r->side == side))
            out[b.partner] += (r ? r->owedSign : 1) * (b.totalFen() - settledFen(it.key()));
        else if (side == 'R' && b.kind == QLatin1String("POS") && !b.partner.isEmpty() &&
                 b.paidFen < b.totalFen())
            out[b.partner] += b.totalFen() - b.paidFen;
    }
    return out;
}

QStringList ShopLedger::compareStored(const QSqlDatabase &db) const
{
    QStringList problems;
    // The results are appended in this fixed order, goods kinds first, so each run lists the same
    // problems in the same place.
    for (const KindRule &r : Rules)
        problems += compareGoods(db, QString::fromLatin1(r.kind));
    // The money bills; YS and YF go through compareOpenings because they are stored in a table of
    // their own.
    for (const char *k : {"JHFK", "SXSK", "SRDJ", "ZCDJ"})
        problems += compareMoney(db, QString::fromLatin1(k));
    problems += compareTill(db);
    problems += compareOpenings(db);
    problems += compareStock(db);
    problems += compareBanks(db);
    return problems;
}

QStringList ShopLedger::compareGoods(const QSqlDatabase &db, const QString &kind) const
{
    const KindRule *r = rule(kind);
    QStringList problems;
    // Callers pass only Rules kinds, since r is dereferenced below.
    const bool stocktake = kind == QLatin1String("KCPD");
    // Transfers and stocktakes keep no total in their header.
    const bool headerTotal = !stocktake && kind != QLatin1String("CKDB");
    QSqlQuery h(db);
    // Selecting a literal 0 keeps the column count fixed, so one read loop serves every kind.
    const QString money = headerTotal ? QStringLiteral("BillMoney") : QStringLiteral("0");
    const QString open = r->trade ? QStringLiteral("NotGetMoney, GetedMoney") : QStringLiteral("0, 0");
    if (!h.exec(QStringLiteral("SELECT BillCode, IsSH, %1, %2 FROM %3")
                    .arg(money, open, QLatin1String(r->header))))
        return {kind + QStringLiteral(": ") + h.lastError().text()};
    QHash<QString, QStringList> stored;
    while (h.next())
        stored.insert(h.value(0).toString().trimmed(),
                      {h.value(1).toBool() ? QStringLiteral("审核") : QStringLiteral("草稿"),
                       fenText(fenOf(h.value(2))), fenText(fenOf(h.value(3))),
                       fenText(fenOf(h.value(4)))});
    QSqlQuery l(db);
    const QString qty = QStringLiteral("SpQty");
    // A stocktake's money is selected as 0, which matches the 0.00 that lineTexts(false) writes.
    if (!l.exec(QStringLiteral("SELECT BillCode, SpCode, SpColor, SpSize, %1, %2 FROM %3")
                    .arg(qty, stocktake ? QStringLiteral("0") : QStringLiteral("SpMoney"),
                         QLatin1String(r->lines))))
        return {kind + QStringLiteral(" lines: ") + l.lastError().text()};
    const QHash<QString, QStringList> storedLines = goodsLines(l);

    QSet<QString> expected;
    for (auto it = m_bills.cbegin(); it != m_bills.cend(); ++it) {
        const Bill &b = *it;
        // Deleted bills are left out of expected, so a deleted bill still stored is reported by
        // unexpected().
        if (b.kind != kind || b.deleted)
            continue;
        expected.insert(b.code);
        const QString name = QStringLiteral("%1 %2 (%3)").arg(kind, b.code, it.key());
        // When a bill is missing, its lines are not compared, so one problem is reported rather
        // than two.
        if (!stored.contains(b.code)) {
            problems << name + QStringLiteral(" is not stored");
            continue;
        }
        const QStringList s = stored.value(b.code);
        const qint64 total = headerTotal ? b.totalFen() : 0;
        const qint64 settled = settledFen(it.key());
        // The open amount is the total less the settled amount: total 100.00 with 30.00 settled
        // wants "审核 100.00 70.00 30.00". Non-trade kinds want 0.00 for both, as read.
        const QStringList want = {b.confirmed ? QStringLiteral("审核") : QStringLiteral("草稿"),
                                  fenText(total), fenText(r->trade ? total - settled : 0),
                                  fenText(r->trade ? settled : 0)};
        if (s != want)
            problems << QStringLiteral("%1: stored state/total/open/settled %2, ledger %3")
                            .arg(name, s.join(QLatin1Char(' ')), want.join(QLatin1Char(' ')));
        compareLines(problems, name, storedLines.value(b.code), b.lineTexts(!stocktake));
    }
    unexpected(problems, kind, stored, expected, QStringLiteral("bill"));
    return problems;
}

QStringList ShopLedger::compareMoney(const QSqlDatabase &db, const QString &kind) const
{
    QStringList problems;
    // Receipts and payments have settle lines against bills; the other money kinds have named fee
    // lines.
    const bool settle = kind == QLatin1String("JHFK") || kind == QLatin1String("SXSK");
    // A receipt's or payment's total is what it settles, kept in GetedMoney.
    const QString amount = settle ? QStringLiteral("GetedMoney") : QStringLiteral("BillMoney");
    QSqlQuery h(db);
    // A bill with no bank should read BankID 0, matching the ledger's b.bank.
    if (!h.exec(QStringLiteral("SELECT BillCode, IsSH, %1, BankID FROM %2").arg(amount, kind)))
        return {kind + QStringLiteral(": ") + h.lastError().text()};
    QHash<QString, QString> stored;
    while (h.next())
        stored.insert(h.value(0).toString().trimmed(),
                      QStringLiteral("%1 %2 bank %3")
                          .arg(h.value(1).toBool() ? QStringLiteral("审核") : QStringLiteral("草稿"),
                               fenText(fenOf(h.value(2))))
                          .arg(h.value(3).toInt()));
    QSqlQuery l(db);
    const QString lineSql = settle
                                ? QStringLiteral("SELECT BillCode, BusBillCode, ThisGet FROM %1_2")
                                : QStringLiteral("SELECT BillCode, FeeName, FeeMoney FROM %1_2");
    if (!l.exec(lineSql.arg(kind)))
        return {kind + QStringLiteral(" lines: ") + l.lastError().text()};
    QHash<QString, QStringList> storedLines;
    for (const QStringList &row : rows(l, 3))
        storedLines[row.at(0)] << row.at(1) + QLatin1Char(' ') +
                                      fenText(qint64(std::llround(row.at(2).toDouble() * 100)));
    QSet<QString> expected;
    for (auto it = m_bills.cbegin(); it != m_bills.cend(); ++it) {
        const Bill &b = *it;
        if (b.kind != kind || b.deleted)
            continue;
        expected.insert(b.code);
        const QString name = QStringLiteral("%1 %2 (%3)").arg(kind, b.code, it.key());
        const QString want = QStringLiteral("%1 %2 bank %3")
                                 .arg(b.confirmed ? QStringLiteral("审核") : QStringLiteral("草稿"),
                                      fenText(b.totalFen()))
                                 .arg(b.bank);
        if (!stored.contains(b.code)) {
            problems << name + QStringLiteral(" is not stored");
            continue;
        }
        if (stored.value(b.code) != want)
            problems << QStringLiteral("%1: stored %2, ledger %3").arg(name, stored.value(b.code), want);
        QStringList wantLines;
        for (const Settle &s : b.settles)
            wantLines << (settle ? m_bills.value(s.billTag).code : s.name) + QLatin1Char(' ') + fenText(s.fen);
        compareLines(problems, name, storedLines.value(b.code), wantLines);
    }
    unexpected(problems, kind, stored, expected, QStringLiteral("bill"));
    return problems;
}

QStringList ShopLedger::compareTill(const QSqlDatabase &db) const
{
    QSqlQuery h(db);
    // IsSH true shows as 结帐 and false as 挂起, matching a checked-out or held ticket.
    if (!h.exec(QStringLiteral("SELECT BillCode, IsSH, BillMoney, GetedMoney, CKid FROM SXPOS")))
        return {QStringLiteral("SXPOS: ") + h.lastError().text()};
    QHash<QString, QString> stored;
    while (h.next())
        stored.insert(h.value(0).toString().trimmed(),
                      QStringLiteral("%1 %2 paid %3 wh %4")
                          .arg(h.value(1).toBool() ? QStringLiteral("结帐") : QStringLiteral("挂起"),
                               fenText(fenOf(h.value(2))), fenText(fenOf(h.value(3))))
                          .arg(h.value(4).toInt()));
    QSqlQuery l(db);
    if (!l.exec(QStringLiteral("SELECT BillCode, SpCode, SpColor, SpSize, SpQty, SpMoney FROM SXPOS_2")))
        return {QStringLiteral("SXPOS_2: ") + l.lastError().text()};
    const QHash<QString, QStringList> storedLines = goodsLines(l);
    QStringList problems;
    QSet<QString> expected;
    for (auto it = m_bills.cbegin(); it != m_bills.cend(); ++it) {
        const Bill &b = *it;
        // Only POS bills are compared here; their codes come from unboundTicket or code=.
        if (b.kind != QLatin1String("POS") || b.deleted)
            continue;
        expected.insert(b.code);
        const QString name = QStringLiteral("SXPOS %1 (%2)").arg(b.code, it.key());
        const QString want = QStringLiteral("%1 %2 paid %3 wh %4")
                                 .arg(b.confirmed ? QStringLiteral("结帐") : QStringLiteral("挂起"),
                                      fenText(b.totalFen()), fenText(b.paidFen))
                                 .arg(b.wh);
        if (!stored.contains(b.code)) {
            problems << name + QStringLiteral(" is not stored");
            continue;
        }
        if (stored.value(b.code) != want)
            problems << QStringLiteral("%1: stored %2, ledger %3").arg(name, stored.value(b.code), want);
        compareLines(problems, name, storedLines.value(b.code), b.lineTexts(true));
    }
    // Stored tickets no tag names are reported as unexpected sales.
    unexpected(problems, QStringLiteral("SXPOS"), stored, expected, QStringLiteral("sale"));
    return problems;
}

QStringList ShopLedger::compareOpenings(const QSqlDatabase &db) const
{
    QSqlQuery q(db);
    // UnitCode is the partner, and GetedMoney is what has been settled against the opening
    // balance.
    if (!q.exec(QStringLiteral("SELECT BillCode, UnitCode, BillMoney, GetedMoney FROM ZlInitMoney")))
        return {QStringLiteral("ZlInitMoney: ") + q.lastError().text()};
    QHash<QString, QString> stored;
    while (q.next())
        stored.insert(q.value(0).toString().trimmed(),
                      QStringLiteral("%1 %2 settled %3")
                          .arg(q.value(1).toString().trimmed(), fenText(fenOf(q.value(2))),
                               fenText(fenOf(q.value(3)))));
    QStringList problems;
    QSet<QString> expected;
    for (auto it = m_bills.cbegin(); it != m_bills.cend(); ++it) {
        const Bill &b = *it;
        if ((b.kind != QLatin1String("YS") && b.kind != QLatin1String("YF")) || b.deleted)
            continue;
        expected.insert(b.code);
        const QString want = QStringLiteral("%1 %2 settled %3")
                                 .arg(b.partner, fenText(b.totalFen()), fenText(settledFen(it.key())));
        // A missing row falls into this same mismatch and shows "nothing" as the stored value.
        if (stored.value(b.code) != want)
            problems << QStringLiteral("opening balance %1 (%2): stored %3, ledger %4")
                            .arg(b.code, it.key(), stored.value(b.code, QStringLiteral("nothing")), want);
    }
    // Reports leftover rows in its own words instead of calling unexpected().
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!expected.contains(it.key()))
            problems << QStringLiteral("opening balance %1 is stored but the day kept no such").arg(it.key());
    }
    return problems;
}

QStringList ShopLedger::compareStock(const QSqlDatabase &db) const
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT StockID, SpCode, SpColor, SpSize, SpCount, SpCosQty, SpMoney"
                               " FROM StockInfo")))
        return {QStringLiteral("StockInfo: ") + q.lastError().text()};
    QMap<StockKey, StockRow> stored;
    while (q.next()) {
        // Counts are rounded to whole pieces and cost to fen; an all-zero row is skipped, just as
        // stock() drops such rows.
        StockRow r{qint64(std::llround(q.value(4).toDouble())), qint64(std::llround(q.value(5).toDouble())),
                   fenOf(q.value(6))};
        if (r.count == 0 && r.costQty == 0 && r.costFen == 0)
            continue;
        stored.insert(key(q.value(0).toInt(), q.value(1).toString().trimmed(),
                          q.value(2).toString().trimmed(), q.value(3).toString().trimmed()),
                      r);
    }
    const QMap<StockKey, StockRow> want = stock();
    QStringList problems;
    // Writes a row as text for the problem message.
    auto text = [](const StockRow &r) {
        return QStringLiteral("%1 pcs, %2 costed, cost %3").arg(r.count).arg(r.costQty).arg(fenText(r.costFen));
    };
    QSet<StockKey> keys;
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        keys.insert(it.key());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        keys.insert(it.key());
    // Sorted so the problems come in a stable order whatever the set's hash order.
    QList<StockKey> sorted(keys.cbegin(), keys.cend());
    std::sort(sorted.begin(), sorted.end());
    for (const StockKey &k : sorted) {
        // A key present on only one side is compared with a default-constructed row.
        const StockRow a = stored.value(k), b = want.value(k);
        if (a.count != b.count || a.costQty != b.costQty || a.costFen != b.costFen)
            problems << QStringLiteral("stock %1: stored %2, ledger %3").arg(k, text(a), text(b));
    }
    return problems;
}

QStringList ShopLedger::compareBanks(const QSqlDatabase &db) const
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT iID, BankMoney FROM ZlBank")))
        return {QStringLiteral("ZlBank: ") + q.lastError().text()};
    const QMap<int, qint64> want = bankMovements();
    QStringList problems;
    QSet<int> seen;
    while (q.next()) {
        const int id = q.value(0).toInt();
        seen.insert(id);
        // A stored bank with no movement in the ledger is expected to hold 0.
        if (fenOf(q.value(1)) != want.value(id))
            problems << QStringLiteral("bank %1: stored %2, ledger %3")
                            .arg(id)
                            .arg(fenText(fenOf(q.value(1))), fenText(want.value(id)));
    }
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        // A movement that nets to zero needs no stored row.
        if (!seen.contains(it.key()) && it.value() != 0)
            problems << QStringLiteral("bank %1 is not stored").arg(it.key());
    }
    return problems;
}

namespace {

// Writes report amounts in the same format as stored money.
QString amountText(qint64 fen)
{
    return ShopLedger::fenText(fen);
}

// Average cost of a stock row in fen, rounded as money is: what its receipts cost over the
// pieces they brought.
qint64 averageFen(const ShopLedger::StockRow &r)
{
    // With no costed pieces the average is 0, which also avoids dividing by zero. For example,
    // 6000 fen over 3 pieces is 2000, and 1000 over 3 rounds to 333.
    if (r.costQty == 0)
        return 0;
    return qint64(std::llround(double(r.costFen) / double(r.costQty)));
}

} // namespace

QStringList ShopLedger::reportNames()
{
    // The names that expectedReport answers; any other name gives nullopt.
    return {QStringLiteral("stock"), QStringLiteral("profit"), QStringLiteral("receivable"),
            QStringLiteral("payable"), QStringLiteral("banks"), QStringLiteral("tillday"),
            QStringLiteral("inout")};
}

std::optional<ShopLedger::ReportView> ShopLedger::expectedReport(const QString &name) const
{
    // Stock is derived once and used by the stock, profit and inout reports.
    const QMap<StockKey, StockRow> rows = stock();
    ReportView v;
    if (name == QLatin1String("stock")) {
        // Per style: pieces held and what they are worth at their rows' average cost.
        v.keyTitles = {QStringLiteral("款号款式")};
        v.valueTitles = {QStringLiteral("库存总数量"), QStringLiteral("库存金额")};
        QMap<QString, std::pair<qint64, qint64>> perStyle;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            // Section 1 of the key is the style; the warehouse is section 0.
            const QString style = it.key().section(QLatin1Char('/'), 1, 1);
            perStyle[style].first += it->count;
            // Each row is valued at its own rounded average before the rows are summed, so
            // rounding happens row by row.
            perStyle[style].second += it->count * averageFen(*it);
        }
        for (auto it = perStyle.cbegin(); it != perStyle.cend(); ++it)
            v.rows.insert(it.key(), {QString::number(it->first), amountText(it->second)});
        return v;
    }
    if (name == QLatin1String("profit")) {
        // Per style, colour and size: what was sold (less what came back), for how much, and
        // its cost at today's average cost of the warehouse it left.
        v.keyTitles = {QStringLiteral("款号款式"), QStringLiteral("颜色"), QStringLiteral("尺码")};
        v.valueTitles = {QStringLiteral("销售总数量"), QStringLiteral("销售总金额"),
                         QStringLiteral("销售总成本"), QStringLiteral("商品利润")};
        QMap<QString, std::array<qint64, 3>> sold;
        for (const Bill &b : m_bills) {
            if (b.deleted || !b.confirmed)
                continue;
            // Sales and till tickets add, SXTH returns subtract, and every other kind is skipped.
            const int sign = b.kind == QLatin1String("SXCH") || b.kind == QLatin1String("POS") ? 1
                             : b.kind == QLatin1String("SXTH")                                ? -1
                                                                                                : 0;
            if (sign == 0)
                continue;
            for (const Line &l : b.lines) {
                std::array<qint64, 3> &s = sold[l.style + QLatin1Char('/') + l.colour + QLatin1Char('/') + l.size];
                s[0] += sign * l.qty;
                s[1] += sign * l.moneyFen();
                // The cost uses the warehouse row's average now, not at the time of sale. A row
                // with no costed pieces costs 0, so the whole amount shows as profit.
                s[2] += sign * l.qty * averageFen(rows.value(key(b.wh, l.style, l.colour, l.size)));
            }
        }
        for (auto it = sold.cbegin(); it != sold.cend(); ++it)
            v.rows.insert(it.key(), {QString::number((*it)[0]), amountText((*it)[1]), amountText((*it)[2]),
                                     amountText((*it)[1] - (*it)[2])});
        return v;
    }
    if (name == QLatin1String("receivable") || name == QLatin1String("payable")) {
        v.keyTitles = {QStringLiteral("往来单位编码")};
        v.valueTitles = {QStringLiteral("期末余额")};
        // owed() keys balances by partner code, which becomes the report's row key.
        const QMap<QString, qint64> balances = owed(name == QLatin1String("receivable") ? 'R' : 'P');
        for (auto it = balances.cbegin(); it != balances.cend(); ++it)
            v.rows.insert(it.key(), {amountText(*it)});
        return v;
    }
    if (name == QLatin1String("banks")) {
        v.keyTitles = {QStringLiteral("帐户名称")};
        v.valueTitles = {QStringLiteral("流动金额")};
        // The demonstration shop's accounts: 1 现金, 2 工商银行.
        const QMap<int, qint64> moved = bankMovements();
        // Only banks 1 and 2 become rows; movements on other bank ids do not appear.
        v.rows.insert(QStringLiteral("现金"), {amountText(moved.value(1))});
        v.rows.insert(QStringLiteral("工商银行"), {amountText(moved.value(2))});
        return v;
    }
    if (name == QLatin1String("tillday")) {
        // The front desk's takings by day: every checked-out ticket, all of today.
        // What cash took and what WeChat took (the rest of every ticket is cash).
        v.keyTitles = {QStringLiteral("日期")};
        v.valueTitles = {QStringLiteral("销售数量"), QStringLiteral("销售金额"), QStringLiteral("现金"),
                         QStringLiteral("微信")};
        qint64 qty = 0, fen = 0, cash = 0, wechat = 0;
        for (const Bill &b : m_bills) {
            if (b.deleted || !b.confirmed || b.kind != QLatin1String("POS"))
                continue;
            for (const Line &l : b.lines) {
                qty += l.qty;
                fen += l.moneyFen();
            }
            // The by= amount is taken from what was paid whatever its method.
            const qint64 other = b.byMethod.isEmpty() ? 0 : b.byFen;
            // Paid 200.00 with by=微信:119 gives 81.00 cash and 119.00 WeChat. With any other
            // method, the by= amount goes into neither column.
            cash += b.paidFen - other;
            if (b.byMethod == QStringLiteral("微信"))
                wechat += other;
        }
        // No row when nothing was sold; the key is the date on the clock of the machine running
        // the check.
        if (qty != 0 || fen != 0)
            v.rows.insert(QDate::currentDate().toString(Qt::ISODate),
                          {QString::number(qty), amountText(fen), amountText(cash), amountText(wechat)});
        return v;
    }
    if (name == QLatin1String("inout")) {
        // The month's movements summed per warehouse and goods: the stock the month made.
        v.keyTitles = {QStringLiteral("仓库ID"), QStringLiteral("款号款式"), QStringLiteral("颜色"),
                       QStringLiteral("尺码")};
        v.valueTitles = {QStringLiteral("库存变动")};
        // The net count of each warehouse row, keyed by the same text key as stock().
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (it->count != 0)
                v.rows.insert(it.key(), {QString::number(it->count)});
        }
        return v;
    }
    // An unknown report name gives no view.
    return std::nullopt;
}
