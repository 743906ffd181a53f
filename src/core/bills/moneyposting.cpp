#include "moneyposting.h"

#include "core/data/database.h"
#include "core/util/money.h"

#include <QHash>

#include <algorithm>

namespace MoneyPosting {
namespace {

QString t(const char *name) { return QString::fromLatin1(name); }

// The statements that move one kind of settled bill, made once.
struct SettleStatements
{
    QString confirm; // values: delta, [delta,] code, [type,] partner, delta
    QString cancel;  // values: delta, [delta,] code, [type]
    QString diagnose;
};

SettleStatements make(Engine engine, const SettledBill &s)
{
    auto r = [engine](const QString &expr) { return Dialect::roundMoney(engine, expr); };
    SettleStatements st;
    const QString table = t(s.table);
    // A goods bill also keeps what is still open; an opening balance only what was settled.
    const QString openToo = s.opening ? QString() : QStringLiteral(", NotGetMoney = %1").arg(r(QStringLiteral("NotGetMoney - ?")));
    const QString ofType = s.opening ? QStringLiteral(" AND BillType = ?") : QString();
    // The guard is part of the change: the row is read again as it is locked, so a bill
    // another workstation settled, cancelled or gave to another partner meanwhile is refused.
    st.confirm = QStringLiteral("UPDATE %1 SET GetedMoney = %2%3 WHERE BillCode = ?%4 AND UnitCode = ?"
                                " AND IsSH = TRUE AND %5 <= BillMoney")
                     .arg(table, r(QStringLiteral("GetedMoney + ?")), openToo, ofType,
                          r(QStringLiteral("GetedMoney + ?")));
    st.cancel = QStringLiteral("UPDATE %1 SET GetedMoney = %2%3 WHERE BillCode = ?%4")
                    .arg(table, r(QStringLiteral("GetedMoney + ?")), openToo, ofType);
    st.diagnose = QStringLiteral("SELECT UnitCode, IsSH FROM %1 WHERE BillCode = ?%2").arg(table, ofType);
    return st;
}

const SettleStatements &statements(Engine engine, const SettledBill &s)
{
    // One per thread: workstations in one process (the tests, the list workers) would otherwise
    // write the same table at once.
    thread_local QHash<QString, SettleStatements> made;
    const QString key = QString::number(int(engine)) + QLatin1Char('/') + t(s.table)
                        + (s.opening ? QStringLiteral("/opening") : QString());
    auto it = made.find(key);
    if (it == made.end())
        it = made.insert(key, make(engine, s));
    return it.value();
}

struct StoredLine
{
    QString code;
    const SettledBill *settled = nullptr;
    Money amount;
};

QString refusal(const char *text, const QString &code)
{
    return QString::fromUtf8(text).arg(code);
}

// Why a confirmation's guarded change found no row, in the operator's words.
[[noreturn]] void refuse(const QSqlDatabase &db, const SettleStatements &st, const BillKindInfo &k,
                         const StoredLine &l, const QString &partner)
{
    QVariantList v{l.code};
    if (l.settled->opening)
        v << k.openingType;
    auto q = Db::exec(db, st.diagnose, v);
    if (!q.next())
        throw DbError(refusal("单据【%1】已不存在，不能结算。", l.code));
    if (q.value(0).toString().trimmed() != partner)
        throw DbError(refusal("单据【%1】不是本单据往来单位的单据，不能结算。", l.code));
    if (!q.value(1).toBool())
        throw DbError(refusal("单据【%1】已经去审，不能结算。", l.code));
    throw DbError(refusal("单据【%1】的本次结算金额超过了未结金额。", l.code));
}

void settle(const QSqlDatabase &db, const BillKindInfo &k, const QString &billCode, int direction)
{
    static const QString headerSql = QStringLiteral("SELECT UnitCode FROM %1 WHERE BillCode = ?");
    static const QString linesSql = QStringLiteral("SELECT BusBillCode, BillType, ThisGet FROM %1 WHERE BillCode = ?");
    const Engine engine = Db::engineOf(db);
    // Table names come from the kind's row, never from input.
    const QString partner = Db::scalar(db, headerSql.arg(t(k.header)), {billCode}).toString().trimmed();
    QList<StoredLine> lines;
    auto q = Db::exec(db, linesSql.arg(t(k.lines)), {billCode});
    while (q.next()) {
        StoredLine l;
        l.code = q.value(0).toString().trimmed();
        const QString type = q.value(1).toString().trimmed();
        for (const SettledBill &s : k.settles) {
            if (type == QString::fromUtf8(s.typeName))
                l.settled = &s;
        }
        if (!l.settled)
            throw DbError(refusal("单据【%1】的单据类型无法识别，不能结算。", l.code));
        l.amount = Money::fromVariant(q.value(2));
        lines << l;
    }
    // Every confirmation changes its rows in one order, so two of them wait for each other
    // instead of deadlocking.
    std::sort(lines.begin(), lines.end(), [](const StoredLine &a, const StoredLine &b) {
        return std::pair(QLatin1String(a.settled->table), a.code)
               < std::pair(QLatin1String(b.settled->table), b.code);
    });
    for (const StoredLine &l : lines) {
        const SettleStatements &st = statements(engine, *l.settled);
        // What the settled bill's GetedMoney gains when this bill is confirmed.
        const Money gain = Money::fromUnits(l.amount.units() * l.settled->sign);
        if (direction > 0 && gain < Money())
            throw DbError(refusal("单据【%1】的本次结算金额方向不对，不能结算。", l.code));
        const Money delta = Money::fromUnits(gain.units() * direction);
        QVariantList v{Db::money(db, delta)};
        if (!l.settled->opening)
            v << Db::money(db, delta);
        v << l.code;
        if (l.settled->opening)
            v << k.openingType;
        if (direction > 0)
            v << partner << Db::money(db, delta);
        auto changed = Db::exec(db, direction > 0 ? st.confirm : st.cancel, v);
        if (changed.numRowsAffected() != 1) {
            if (direction > 0)
                refuse(db, st, k, l, partner);
            throw DbError(refusal("单据【%1】已不存在，不能取消结算。", l.code));
        }
    }
}

} // namespace

void postBill(const QSqlDatabase &db, const BillKindInfo &k, const QString &billCode, int direction)
{
    static const QString amountsSql = QStringLiteral("SELECT %2 FROM %1 WHERE BillCode = ?");
    if (k.family == BillFamily::Settlement)
        settle(db, k, billCode, direction);
    // The account moves by the sum of the stored lines, added up exactly.
    static const QString bankIdSql = QStringLiteral("SELECT BankID FROM %1 WHERE BillCode = ?");
    const int bankId = Db::scalar(db, bankIdSql.arg(t(k.header)),
                                  {billCode})
                           .toInt();
    Money total;
    auto q = Db::exec(db, amountsSql.arg(t(k.lines), t(k.amountColumn)), {billCode});
    while (q.next())
        total += Money::fromVariant(q.value(0));
    const Money delta = Money::fromUnits(total.units() * k.bankSign * direction);
    static const QString bankSql[2] = {
        QStringLiteral("UPDATE ZlBank SET BankMoney = %1 WHERE iID = ?")
            .arg(Dialect::roundMoney(Engine::SQLite, QStringLiteral("BankMoney + ?"))),
        QStringLiteral("UPDATE ZlBank SET BankMoney = %1 WHERE iID = ?")
            .arg(Dialect::roundMoney(Engine::PostgreSQL, QStringLiteral("BankMoney + ?")))};
    auto bank = Db::exec(db, bankSql[Db::engineOf(db) == Engine::PostgreSQL ? 1 : 0],
                         {Db::money(db, delta), bankId});
    if (bank.numRowsAffected() != 1)
        throw DbError(QStringLiteral("单据的帐户已不存在，请修改单据的帐户后再审核。"));
}

} // namespace MoneyPosting
