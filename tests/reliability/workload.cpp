/*
 * Seeds a shared account set and runs random bill traffic against it for the reliability tests,
 * then checks the set's invariants. seedShop inserts a fixed shop: two warehouses, three styles
 * with twelve colour-size variants, four partners, two fee classes, two banks and the partners'
 * opening balances. A Workload draws each step from its seeded generator and calls the bill, till
 * and money stores through its own connection, handing any error other than a business refusal to
 * its fault callback. Workload methods look shop rows up by name, so seedShop must have run on the
 * set first. brokenInvariants reads the set afterwards and returns one line per broken rule.
 * targetOf and parseTarget turn a ConnectionSpec into command-line target text and back.
 */
#include "workload.h"

#include "core/bills/billconfirm.h"
#include "core/bills/billkinds.h"
#include "core/bills/billstore.h"
#include "core/bills/moneystore.h"
#include "core/bills/stockrebuild.h"
#include "core/finance/accountreports.h"
#include "core/finance/banks.h"
#include "core/finance/openingbalances.h"
#include "core/pos/posstore.h"

#include <QHash>
#include <QSet>
#include <QUrl>

namespace Reliability {
namespace {

// Every name below goes through this, so SQL parameters carry the same text that seedShop stored.
QString u(const char *text) { return QString::fromUtf8(text); }

// shopOf looks these up again with a hard-coded count of 2, and the workload picks among them with
// bounded(2), so each array must keep two entries.
const char *const Warehouses[] = {"可靠性总仓", "可靠性门店"};
const char *const Banks_[] = {"可靠性基本户", "可靠性现金"};
const char *const Fees[] = {"房租", "水电"};

// One product style; all of its colour-size variants share the one price.
struct Style
{
    const char *code;
    int price; // whole yuan: purchase, wholesale and retail alike
};
// A variant index v from 0 to 11 is style v / 4, colour (v / 2) % 2 and size v % 2; for example, v
// = 7 is RL2 with the second colour and the second size.
const Style Styles[] = {{"RL1", 50}, {"RL2", 80}, {"RL3", 120}};
const char *const Colours[] = {"红", "黑"};
const char *const Sizes[] = {"M", "L"};
// variant() decodes with the literals 4 and 2, so adding a colour or a size means changing both
// this count and that decoding.
constexpr int Variants = 3 * 2 * 2;

// supplier decides ClassID 1 or 2 in seedShop and opening type 2 or 1.
struct Partner
{
    const char *code, *name;
    bool supplier;
};
// Suppliers come first: partnerOf takes index 0 or 1 for a supplier and 2 or 3 for a customer, so
// this order matters.
const Partner Partners[] = {{"RS1", "可靠性供应商甲", true},
                            {"RS2", "可靠性供应商乙", true},
                            {"RC1", "可靠性客户甲", false},
                            {"RC2", "可靠性客户乙", false}};

// Multiplies by a whole count, not by another Money; for example, an 80-yuan price and n = 3 give
// 240 yuan.
Money times(const Money &m, qint64 n) { return Money::fromUnits(m.units() * n); }

// What the stores refuse because another workstation got there first, or because the bill
// no longer allows it: the operator sees it as a message and carries on.
bool isBusinessRefusal(const QString &text)
{
    // Matching is by message fragment, so a store that rewords one of these messages turns its
    // refusal into a reported fault.
    return text.contains(u("不能结算")) || text.contains(u("超过了未结金额")) || text.contains(u("不能取消结算"))
           || text.contains(u("不能修改"));
}

// Returns one id per name, in the order of names, so index i of the result pairs with names[i].
QList<int> idsByName(const QSqlDatabase &db, const QString &sql, const char *const *names, int n)
{
    QList<int> ids;
    for (int i = 0; i < n; ++i) {
        const QVariant id = Db::scalar(db, sql, {u(names[i])});
        // No row for a name means the shop was never seeded; throwing here stops the run before
        // any bill uses a wrong id.
        if (!id.isValid())
            throw DbError(QStringLiteral("the shop has not been seeded: %1 is missing").arg(u(names[i])));
        ids << id.toInt();
    }
    return ids;
}

} // namespace

// Gives the text parseTarget reads back: SQLite as "sqlite:" plus the file path, PostgreSQL as a
// pg URL built through QUrl.
QString targetOf(const ConnectionSpec &spec)
{
    if (spec.engine == Engine::SQLite)
        return QStringLiteral("sqlite:") + spec.file;
    QUrl url;
    url.setScheme(QStringLiteral("pg"));
    url.setUserName(spec.user);
    url.setPassword(spec.password);
    url.setHost(spec.host);
    url.setPort(spec.port);
    url.setPath(QLatin1Char('/') + spec.database);
    return url.toString();
}

ConnectionSpec parseTarget(const QString &target)
{
    if (target.startsWith(QLatin1String("sqlite:")))
        return ConnectionSpec::sqlite(target.mid(7));
    const QUrl url(target);
    // The path must hold at least a slash and one character; an empty path or a bare "/" names no
    // database and is refused.
    if (url.scheme() != QLatin1String("pg") || url.path().size() < 2)
        throw DbError(QStringLiteral("not a target: %1").arg(target));
    ConnectionSpec s;
    s.engine = Engine::PostgreSQL;
    s.host = url.host();
    // Without a port in the URL, the PostgreSQL default 5432 is used.
    s.port = url.port(5432);
    s.user = url.userName();
    s.password = url.password();
    s.database = url.path().mid(1);
    return s;
}

void seedShop(const QSqlDatabase &db)
{
    const QString op = QStringLiteral("admin");
    // The catalogue, partners and fee classes go in one transaction; banks and opening balances
    // are added after the commit, each through its own store.
    Transaction tr(db);
    for (const char *w : Warehouses)
        Db::exec(db, QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (?)"), {u(w)});
    int sh = 0;
    for (const Style &s : Styles) {
        // Purchase, wholesale and retail price are all set to the style's one price.
        Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw, SpPrice, SpOutPrice, SpPosPrice)"
                                    " VALUES (?, ?, '件', ?, ?, ?)"),
                 {u(s.code), u(s.code), Db::money(db, Money::fromInt(s.price)),
                  Db::money(db, Money::fromInt(s.price)), Db::money(db, Money::fromInt(s.price))});
        // sh runs from 1 to 12 across all styles; the barcode is "69" followed by sh padded to
        // eleven digits, so sh = 5 gives 6900000000005.
        for (const char *c : Colours)
            for (const char *z : Sizes)
                Db::exec(db, QStringLiteral("INSERT INTO ZlSpInfo_2 (SpCode, SH, SpColor, SpSize, SpSn)"
                                            " VALUES (?, ?, ?, ?, ?)"),
                         {u(s.code), ++sh, u(c), u(z), QStringLiteral("69%1").arg(sh, 11, 10, QLatin1Char('0'))});
    }
    // ClassID 1 marks a supplier and 2 a customer.
    for (const Partner &p : Partners)
        Db::exec(db, QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, ClassID) VALUES (?, ?, ?)"),
                 {u(p.code), u(p.name), p.supplier ? 1 : 2});
    for (const char *f : Fees)
        Db::exec(db, QStringLiteral("INSERT INTO ZlFeeClass (FeeName, OperMan) VALUES (?, ?)"), {u(f), op});
    tr.commit();
    for (const char *b : Banks_) {
        Banks::Bank bank;
        bank.name = u(b);
        // Each bank starts with 10000 yuan, which the bank checks in brokenInvariants count from.
        bank.initMoney = Money::fromInt(10000);
        Banks::add(db, bank, op);
    }
    for (const Partner &p : Partners) {
        OpeningBalances::Opening o;
        // Suppliers get opening type 2 and customers type 1, each with 5000 yuan open, which
        // moneyBill can later settle through ZlInitMoney.
        o.type = p.supplier ? 2 : 1;
        o.date = QDate(2024, 1, 1);
        o.unitCode = u(p.code);
        o.unitName = u(p.name);
        o.billMoney = Money::fromInt(5000);
        // Any outcome but Done aborts seeding with a DbError.
        if (OpeningBalances::add(db, o, op) != OpeningBalances::Outcome::Done)
            throw DbError(QStringLiteral("opening balance of %1 not added").arg(o.unitCode));
    }
}

// ---------------------------------------------------------------------------------------------

Workload::Workload(QSqlDatabase db, quint64 seed, QString operatorName)
    : m_db(std::move(db)), m_rng(seed), m_op(std::move(operatorName))
{
}

// With no fault callback set, a fault is dropped, so callers that want to see failures set fault
// before the first step.
void Workload::report(const QString &what)
{
    if (fault)
        fault(what);
}

namespace {

// Ids in the order of Warehouses and Banks_, so index w here pairs with the name Warehouses[w].
struct Shop
{
    QList<int> warehouses, banks;
};

// Looked up anew by each operation that needs it rather than kept in the Workload.
Shop shopOf(const QSqlDatabase &db)
{
    Shop s;
    s.warehouses = idsByName(db, QStringLiteral("SELECT ID FROM ZlCKInfo WHERE CKName = ?"), Warehouses, 2);
    s.banks = idsByName(db, QStringLiteral("SELECT iID FROM ZlBank WHERE BankName = ?"), Banks_, 2);
    return s;
}

// `n` different variants, as indexes into Styles x Colours x Sizes.
QList<int> variants(QRandomGenerator &rng, int n)
{
    // Draws until n distinct indexes are found; n must not exceed Variants or the loop never ends,
    // and the callers pass 1 to 3.
    QList<int> out;
    while (out.size() < n) {
        const int v = int(rng.bounded(Variants));
        if (!out.contains(v))
            out << v;
    }
    return out;
}

struct Variant
{
    QString spCode, color, size;
    Money price;
};

Variant variant(int v)
{
    const Style &s = Styles[v / 4];
    return {u(s.code), u(Colours[(v / 2) % 2]), u(Sizes[v % 2]), Money::fromInt(s.price)};
}

// Any kind in BillKinds::all(): goods, till and money kinds alike, so confirming, cancelling and
// deleting reach every kind.
const BillKindInfo &randomKind(QRandomGenerator &rng) { return BillKinds::all()[rng.bounded(int(BillKinds::all().size()))]; }

QString partnerOf(QRandomGenerator &rng, bool supplier)
{
    // Offset 0 selects the two suppliers, offset 2 the two customers.
    return u(Partners[(supplier ? 0 : 2) + rng.bounded(2)].code);
}

} // namespace

// r from 0 to 99 picks the operation: 28 in 100 a new goods bill, 14 confirm, 10 cancel, 6 delete,
// 5 change, 17 checkout and 20 a money bill.
void Workload::step()
{
    // Counts attempts, including those that end in an error.
    ++m_steps;
    const int r = int(m_rng.bounded(100));
    try {
        if (r < 28)
            newGoodsBill();
        else if (r < 42)
            confirmDraft();
        else if (r < 52)
            cancelConfirmed();
        else if (r < 58)
            deleteDraft();
        else if (r < 63)
            changeDraft();
        else if (r < 80)
            checkout();
        else
            moneyBill();
    } catch (const DbError &e) {
        // r goes into the report so the failing branch can be told; for example, "operation 45" is
        // a cancel.
        if (!isBusinessRefusal(e.text()))
            report(QStringLiteral("operation %1 failed: %2 [%3]").arg(r).arg(e.text(), e.code()));
    }
}

// kind indexes statements built in BillKinds::all() order, so a kind's number must equal its
// position in that list.
QString Workload::pickBill(int kind, bool confirmed)
{
    // The newest few bills of the kind in that state: a full scan would grow with the run.
    static const QList<QString> sql = [] {
        QList<QString> all;
        for (const BillKindInfo &k : BillKinds::all())
            all << QStringLiteral("SELECT BillCode FROM %1 WHERE IsSH = ? AND dDate >= ?"
                                  " ORDER BY BillCode DESC LIMIT 12")
                       .arg(QLatin1String(k.header));
        return all;
    }();
    QStringList codes;
    // Only bills dated today or later are picked, so drafts saved with an earlier day are never
    // confirmed, cancelled, changed or deleted here.
    auto q = Db::exec(m_db, sql.at(kind), {confirmed, Db::date(m_db, QDate::currentDate())});
    while (q.next())
        codes << q.value(0).toString();
    // An empty string means there is nothing to act on; otherwise one of up to the 12 newest codes
    // is picked at random.
    return codes.isEmpty() ? QString() : codes.at(m_rng.bounded(int(codes.size())));
}

namespace {

// Makes one to three lines on distinct variants; line numbers sh start at 1.
QList<BillStore::Line> goodsLines(QRandomGenerator &rng, const BillKindInfo &k)
{
    QList<BillStore::Line> lines;
    int sh = 0;
    for (int v : variants(rng, 1 + int(rng.bounded(3)))) {
        const Variant var = variant(v);
        BillStore::Line l;
        l.sh = ++sh;
        l.spCode = var.spCode;
        l.spName = var.spCode;
        l.color = var.color;
        l.size = var.size;
        l.dw = u("件");
        if (k.lineKind == LineKind::Count) {
            // Count bills store counted and system quantities from 0 to 9 with no price; qty is
            // their difference and may be negative, for example 3 − 7 = −4.
            l.pdQty = Money::fromInt(rng.bounded(10));
            l.sysQty = Money::fromInt(rng.bounded(10));
            l.qty = l.pdQty - l.sysQty;
        } else {
            l.qty = Money::fromInt(1 + rng.bounded(5));
            l.price = var.price;
            l.jk = Money::fromInt(1);
            l.jkPrice = var.price;
            // Dividing the units by Money::Scale gives back the whole count, exact because qty was
            // built from an integer; for example, RL3 at quantity 4 gives 480.
            l.money = times(var.price, l.qty.units() / Money::Scale);
        }
        lines << l;
    }
    return lines;
}

// Count lines carry no money, so their sum stays zero.
Money sumOf(const QList<BillStore::Line> &lines)
{
    Money sum;
    for (const BillStore::Line &l : lines)
        sum += l.money;
    return sum;
}

} // namespace

QString Workload::saveDraft(const QDate &day)
{
    const Shop shop = shopOf(m_db);
    // The kind is drawn among the first int(BillKind::POS) entries of BillKinds::goods().
    const BillKindInfo &k = BillKinds::goods()[m_rng.bounded(int(BillKind::POS))];
    BillStore::Header h;
    h.date = day;
    h.man = u("林小姐");
    h.ckId = shop.warehouses.at(m_rng.bounded(2));
    // Transfers go from one warehouse to the other, never to the same one.
    if (k.transfer) {
        const int from = int(m_rng.bounded(2));
        h.outCk = shop.warehouses.at(from);
        h.inCk = shop.warehouses.at(1 - from);
        h.outCkName = u(Warehouses[from]);
        h.inCkName = u(Warehouses[1 - from]);
    }
    if (k.hasInOutType)
        h.inOutType = u("其它");
    if (k.trade) {
        h.unitCode = partnerOf(m_rng, k.partners == PartnerSide::Supplier);
        h.unitName = h.unitCode;
    }
    const QList<BillStore::Line> lines = goodsLines(m_rng, k);
    if (k.hasBillMoney)
        h.billMoney = sumOf(lines);
    // day is both the header date and the last argument of saveNew.
    return BillStore::saveNew(m_db, k.kind, h, lines, m_op, day);
}

// Returns the first kind whose prefix begins the code, or −1 when none does, as when a driver
// answers with an error text instead of a code.
int Workload::kindOfCode(const QString &code)
{
    for (const BillKindInfo &k : BillKinds::all()) {
        if (code.startsWith(QLatin1String(k.prefix)))
            return int(k.kind);
    }
    return -1;
}

void Workload::newGoodsBill()
{
    const QString code = saveDraft();
    // Half of the new goods bills are confirmed at once; the rest stay drafts for later steps.
    if (m_rng.bounded(2) == 0)
        confirmOnce(kindOfCode(code), code);
}

// True only for Ok. AlreadyConfirmed and NotFound mean another connection confirmed or removed the
// bill first, so when eight stations race one bill, the Ok count shows how often it was posted.
bool Workload::confirmOnce(int kind, const QString &code)
{
    const BillConfirm::Result r = BillConfirm::confirm(m_db, BillKind(kind), code, m_op);
    switch (r.status) {
    case BillConfirm::Status::Ok:
        return true;
    case BillConfirm::Status::AlreadyConfirmed:
    case BillConfirm::Status::NotFound:
        return false;
    case BillConfirm::Status::Failed:
        if (!isBusinessRefusal(r.error))
            report(QStringLiteral("confirming %1 failed: %2").arg(code, r.error));
        return false;
    // Any other status is unexpected for a confirm and is reported.
    default:
        report(QStringLiteral("confirming %1 answered %2").arg(code).arg(int(r.status)));
        return false;
    }
}

void Workload::confirmDraft()
{
    const BillKindInfo &k = randomKind(m_rng);
    const QString code = pickBill(int(k.kind), false);
    if (!code.isEmpty())
        confirmOnce(int(k.kind), code);
}

void Workload::cancelConfirmed()
{
    const BillKindInfo &k = randomKind(m_rng);
    const QString code = pickBill(int(k.kind), true);
    if (code.isEmpty())
        return;
    // Settled is passed over quietly like the other expected answers, so a bill with payments
    // against it is left as it is.
    const BillConfirm::Result r = BillConfirm::cancel(m_db, k.kind, code, m_op);
    switch (r.status) {
    case BillConfirm::Status::Ok:
    case BillConfirm::Status::AlreadyUnconfirmed:
    case BillConfirm::Status::NotFound:
    case BillConfirm::Status::Settled:
        return;
    case BillConfirm::Status::Failed:
        if (!isBusinessRefusal(r.error))
            report(QStringLiteral("cancelling %1 failed: %2").arg(code, r.error));
        return;
    default:
        report(QStringLiteral("cancelling %1 answered %2").arg(code).arg(int(r.status)));
    }
}

// The store is chosen by kind: till sales through PosStore, stock-moving bills through BillStore,
// the rest through MoneyStore; their errors reach step's catch.
void Workload::deleteDraft()
{
    const BillKindInfo &k = randomKind(m_rng);
    const QString code = pickBill(int(k.kind), false);
    if (code.isEmpty())
        return;
    if (k.tillSale)
        PosStore::remove(m_db, code);
    else if (k.movesStock())
        BillStore::remove(m_db, k.kind, code);
    else
        MoneyStore::remove(m_db, k.kind, code);
}

void Workload::changeDraft()
{
    const BillKindInfo &k = BillKinds::goods()[m_rng.bounded(int(BillKind::POS))];
    const QString code = pickBill(int(k.kind), false);
    if (code.isEmpty())
        return;
    std::optional<BillStore::Bill> bill = BillStore::load(m_db, k.kind, code);
    // The bill is loaded again and confirmed is checked anew, since another connection may have
    // confirmed it after pickBill read it.
    if (!bill || bill->confirmed)
        return;
    const QList<BillStore::Line> lines = goodsLines(m_rng, k);
    if (k.hasBillMoney)
        bill->header.billMoney = sumOf(lines);
    // The header is kept and all lines are replaced by new random ones, with the total recomputed
    // where the kind has one.
    BillStore::saveChange(m_db, k.kind, bill->header, lines, m_op);
}

void Workload::checkout()
{
    const Shop shop = shopOf(m_db);
    // Now and then a held sale is recalled and paid.
    if (m_rng.bounded(4) == 0) {
        const QString held = pickBill(int(BillKind::POS), false);
        if (!held.isEmpty()) {
            std::optional<PosStore::Bill> b = PosStore::load(m_db, held);
            if (b && !b->paid)
                PosStore::saveHeld(m_db, b->header, b->lines, b->due, true, m_op);
            return;
        }
    }
    PosStore::Header h;
    h.date = QDate::currentDate();
    h.man = u("收银员");
    const int w = int(m_rng.bounded(2));
    h.ckId = shop.warehouses.at(w);
    h.ckName = u(Warehouses[w]);
    QList<PosLine> lines;
    Money due;
    for (int v : variants(m_rng, 1 + int(m_rng.bounded(3)))) {
        const Variant var = variant(v);
        PosLine l;
        l.spCode = var.spCode;
        l.spName = var.spCode;
        l.color = var.color;
        l.size = var.size;
        l.dw = u("件");
        // Now and then an item comes back in exchange.
        l.qty = Money::fromInt(m_rng.bounded(6) == 0 ? -1 : 1 + int(m_rng.bounded(3)));
        l.price = var.price;
        l.jk = Money::fromInt(1);
        l.jkPrice = var.price;
        l.money = times(var.price, l.qty.units() / Money::Scale);
        due += l.money;
        lines << l;
    }
    // Four sales in five are paid; the rest are held for a later recall.
    const bool paid = m_rng.bounded(5) != 0;
    PosStore::saveNew(m_db, h, lines, due, paid, m_op);
}

// Half the time a settlement: JHFK against a supplier or SXSK against a customer, with lines on
// that partner's open bills. Otherwise income or expense, SRDJ or ZCDJ, with fee lines of 1 to
// 50000 cents.
void Workload::moneyBill()
{
    const Shop shop = shopOf(m_db);
    MoneyStore::Header h;
    h.date = QDate::currentDate();
    h.man = u("赵会计");
    h.bankId = shop.banks.at(m_rng.bounded(2));
    QList<MoneyStore::Line> lines;
    BillKind kind;
    if (m_rng.bounded(2) == 0) {
        const bool payable = m_rng.bounded(2) == 0;
        kind = payable ? BillKind::JHFK : BillKind::SXSK;
        const BillKindInfo &k = BillKinds::info(kind);
        h.unitCode = partnerOf(m_rng, payable);
        h.unitName = h.unitCode;
        // The partner's open bills: what its window would offer.
        for (const SettledBill &s : k.settles) {
            static const QString goodsSql = QStringLiteral(
                "SELECT BillCode, BillMoney, GetedMoney FROM %1 WHERE UnitCode = ? AND IsSH = TRUE"
                " AND GetedMoney < BillMoney ORDER BY BillCode DESC LIMIT 3");
            static const QString openingSql = QStringLiteral(
                "SELECT BillCode, BillMoney, GetedMoney FROM ZlInitMoney WHERE UnitCode = ? AND BillType = ?"
                " AND IsSH = TRUE AND GetedMoney < BillMoney");
            // Opening entries come from ZlInitMoney of the kind's opening type; otherwise the
            // three newest confirmed, still open bills of each settled table.
            auto q = s.opening ? Db::exec(m_db, openingSql, {h.unitCode, k.openingType})
                               : Db::exec(m_db, goodsSql.arg(QLatin1String(s.table)), {h.unitCode});
            while (q.next()) {
                // About half the offered bills are skipped, so a settlement can end with no lines
                // at all.
                if (m_rng.bounded(2) == 0)
                    continue;
                const Money open = Money::fromVariant(q.value(1)) - Money::fromVariant(q.value(2));
                // Part of what is open, in whole cents, never nothing.
                const qint64 cents = std::max<qint64>(1, open.units() / 100 * (1 + m_rng.bounded(4)) / 4);
                MoneyStore::Line l;
                l.sh = int(lines.size()) + 1;
                l.ref = q.value(0).toString().trimmed();
                l.type = u(s.typeName);
                // s.sign gives the direction, the same sign checkSettlements applies when it adds
                // up the lines.
                l.amount = Money::fromUnits(cents * 100 * s.sign);
                lines << l;
            }
        }
    } else {
        kind = m_rng.bounded(2) == 0 ? BillKind::SRDJ : BillKind::ZCDJ;
        for (int i = 0; i < 1 + int(m_rng.bounded(2)); ++i) {
            MoneyStore::Line l;
            l.sh = i + 1;
            l.ref = u(Fees[i]);
            // 1 to 50000 cents, that is 0.01 to 500 yuan.
            l.amount = Money::fromUnits(qint64(1 + m_rng.bounded(50000)) * 100);
            lines << l;
        }
    }
    // A bill with no lines is not saved.
    if (lines.isEmpty())
        return;
    const QString code = MoneyStore::saveNew(m_db, kind, h, lines, m_op);
    // Seven money bills in ten are confirmed at once.
    if (m_rng.bounded(10) < 7)
        confirmOnce(int(kind), code);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Table and column names from the kind table are read as Latin-1.
QString t(const char *name) { return QString::fromLatin1(name); }

// Every bill has lines, every line its bill, and each header's total is its lines' sum.
void checkBillsWhole(const QSqlDatabase &db, QStringList *broken)
{
    for (const BillKindInfo &k : BillKinds::all()) {
        // Kinds that move stock compare BillMoney only when they have it; kinds that don't move
        // stock always compare their own total column.
        const bool hasTotal = k.movesStock() ? k.hasBillMoney : true;
        const QString total = k.movesStock() ? QStringLiteral("BillMoney") : t(k.totalColumn);
        // Count bills sum a literal 0, so their lines are only counted, not added up.
        const QString amount = k.movesStock() ? (k.lineKind == LineKind::Count ? QStringLiteral("0")
                                                                               : QStringLiteral("SpMoney"))
                                              : t(k.amountColumn);
        struct Head
        {
            Money total;
            int lines = 0;
            Money sum;
        };
        QHash<QString, Head> heads;
        auto h = Db::exec(db, QStringLiteral("SELECT BillCode, %2 FROM %1")
                                  .arg(t(k.header), hasTotal ? total : QStringLiteral("0")));
        while (h.next()) {
            // Codes are trimmed on both sides before matching, so padding in a stored code cannot
            // break the match.
            const QString code = h.value(0).toString().trimmed();
            if (heads.contains(code))
                *broken << QStringLiteral("bill codes unique: %1 is stored twice in %2").arg(code, t(k.header));
            // A duplicate code is flagged, and its later total overwrites the earlier one.
            heads[code].total = Money::fromVariant(h.value(1));
        }
        auto l = Db::exec(db, QStringLiteral("SELECT BillCode, %2 FROM %1").arg(t(k.lines), amount));
        while (l.next()) {
            const QString code = l.value(0).toString().trimmed();
            auto it = heads.find(code);
            if (it == heads.end()) {
                *broken << QStringLiteral("no half-stored bill: a line of %1 has no header %2").arg(t(k.lines), code);
                continue;
            }
            ++it->lines;
            it->sum += Money::fromVariant(l.value(1));
        }
        for (auto it = heads.cbegin(); it != heads.cend(); ++it) {
            if (it->lines == 0)
                *broken << QStringLiteral("no half-stored bill: %1 %2 has no lines").arg(t(k.header), it.key());
            else if (hasTotal && it->total != it->sum)
                *broken << QStringLiteral("no half-stored bill: %1 %2 totals %3 but its lines %4")
                               .arg(t(k.header), it.key(), it->total.toString(2), it->sum.toString(2));
        }
    }
}

// Each settled bill's GetedMoney is what the confirmed payment or receipt lines naming it
// settle, its NotGetMoney the rest, and only confirmed bills are settled.
void checkSettlements(const QSqlDatabase &db, QStringList *broken)
{
    for (const BillKindInfo &k : BillKinds::money()) {
        if (k.family != BillFamily::Settlement)
            continue;
        QHash<QString, Money> expected;
        auto q = Db::exec(db, QStringLiteral("SELECT b.BusBillCode, b.BillType, b.ThisGet FROM %1 a"
                                             " JOIN %2 b ON b.BillCode = a.BillCode WHERE a.IsSH = TRUE")
                                  .arg(t(k.header), t(k.lines)));
        while (q.next()) {
            const QString type = q.value(1).toString().trimmed();
            for (const SettledBill &s : k.settles) {
                if (type == QString::fromUtf8(s.typeName))
                    expected[q.value(0).toString().trimmed()] += times(Money::fromVariant(q.value(2)), s.sign);
            }
        }
        for (const SettledBill &s : k.settles) {
            // For opening rows the fifth value is computed in SQL as BillMoney − GetedMoney, so
            // their open-amount check always agrees.
            const QString sql =
                s.opening ? QStringLiteral("SELECT BillCode, IsSH, BillMoney, GetedMoney, BillMoney - GetedMoney"
                                           " FROM ZlInitMoney WHERE BillType = %1").arg(k.openingType)
                          : QStringLiteral("SELECT BillCode, IsSH, BillMoney, GetedMoney, NotGetMoney FROM %1").arg(t(s.table));
            auto b = Db::exec(db, sql);
            while (b.next()) {
                const QString code = b.value(0).toString().trimmed();
                const Money geted = Money::fromVariant(b.value(3));
                // take() removes the code, so whatever is left afterwards names bills that no
                // longer exist; a code with no lines gives zero.
                const Money want = expected.take(code);
                if (geted != want)
                    *broken << QStringLiteral("balances equal confirmed bills: %1 has settled %2, its confirmed"
                                              " payment lines %3").arg(code, geted.toString(2), want.toString(2));
                // A bill with money settled against it must itself be confirmed.
                if (!want.isZero() && !b.value(1).toBool())
                    *broken << QStringLiteral("balances equal confirmed bills: %1 is settled but not confirmed").arg(code);
                const Money open = Money::fromVariant(b.value(2)) - geted;
                if (Money::fromVariant(b.value(4)) != open)
                    *broken << QStringLiteral("balances equal confirmed bills: %1 keeps %2 open, its amounts %3")
                                   .arg(code, Money::fromVariant(b.value(4)).toString(2), open.toString(2));
            }
        }
        // Leftover non-zero amounts are lines settling a bill that is gone.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (!it->isZero())
                *broken << QStringLiteral("balances equal confirmed bills: %1 settles %2, which is gone")
                               .arg(t(k.header), it.key());
        }
    }
}

} // namespace

// An empty list means every invariant holds; the crash driver's check exits 0 exactly then.
QStringList brokenInvariants(const QSqlDatabase &db)
{
    QStringList broken;
    // The integrity check exists only on SQLite; PostgreSQL sets skip it.
    if (Db::engineOf(db) == Engine::SQLite) {
        auto q = Db::exec(db, QStringLiteral("PRAGMA integrity_check"));
        QStringList answer;
        while (q.next())
            answer << q.value(0).toString();
        // A sound file answers with exactly one row, "ok"; anything else is joined into a single
        // line.
        if (answer != QStringList{QStringLiteral("ok")})
            broken << QStringLiteral("integrity_check: ") + answer.join(QStringLiteral("; "));
    }
    // Each difference reads stored first and rebuilt second.
    const QStringList stock = StockRebuild::differences(StockRebuild::stored(db), StockRebuild::compute(db));
    for (const QString &d : stock)
        broken << QStringLiteral("stock equals the rebuild: stored %1 (rebuilt on the right)").arg(d);
    for (const AccountReports::BankMismatch &m : AccountReports::bankMismatches(db))
        broken << QStringLiteral("balances equal confirmed bills: account %1 moved %2, its confirmed bills %3")
                      .arg(m.name, m.stored.toString(2), m.fromBills.toString(2));
    // Settlements are checked before bill wholeness; both only add lines to broken.
    checkSettlements(db, &broken);
    checkBillsWhole(db, &broken);
    return broken;
}

} // namespace Reliability
