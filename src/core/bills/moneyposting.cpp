#include "moneyposting.h"

#include "core/data/database.h"
#include "core/util/money.h"

#include <QHash>

#include <algorithm>
#include <set>
#include <vector>

namespace MoneyPosting {
namespace {

QString t(const char *name) { return QString::fromLatin1(name); }

// The statements that move one kind of settled bill, made once. Each changes every bill of that
// kind the settling bill names in one statement: its lines summed per bill (a bill named twice
// moves once, by the sum), and returns the codes it changed.
struct SettleStatements
{
    QString confirm; // values: sign, settling bill, type, [opening type,] partner
    QString cancel;  // values: sign, settling bill, type, [opening type]
    QString diagnose;
};

SettleStatements make(Engine engine, const BillKindInfo &k, const SettledBill &s)
{
    auto r = [engine](const QString &expr) { return Dialect::roundMoney(engine, expr); };
    SettleStatements st;
    const QString table = t(s.table);
    const QString moved = QStringLiteral("(SELECT TRIM(l.BusBillCode) AS code, %1 * ? AS delta FROM %2 l"
                                         " WHERE l.BillCode = ? AND TRIM(l.BillType) = ? GROUP BY TRIM(l.BusBillCode)) d")
                              .arg(r(QStringLiteral("SUM(l.ThisGet)")), t(k.lines));
    // A goods bill also keeps what is still open; an opening balance only what was settled.
    const QString gained = r(QStringLiteral("%1.GetedMoney + d.delta").arg(table));
    const QString openToo = s.opening ? QString()
                                      : QStringLiteral(", NotGetMoney = %1").arg(r(QStringLiteral("%1.NotGetMoney - d.delta").arg(table)));
    const QString ofType = s.opening ? QStringLiteral(" AND %1.BillType = ?").arg(table) : QString();
    const QString change = QStringLiteral("UPDATE %1 SET GetedMoney = %2%3 FROM %4 WHERE %1.BillCode = d.code%5")
                               .arg(table, gained, openToo, moved, ofType);
    // The guard is part of the change: the row is read again as it is locked, so a bill
    // another workstation settled, cancelled or gave to another partner meanwhile is left out.
    st.confirm = change + QStringLiteral(" AND %1.UnitCode = ? AND %1.IsSH = TRUE AND %2 <= %1.BillMoney RETURNING %1.BillCode")
                              .arg(table, gained);
    st.cancel = change + QStringLiteral(" RETURNING %1.BillCode").arg(table);
    st.diagnose = QStringLiteral("SELECT UnitCode, IsSH FROM %1 WHERE BillCode = ?%2")
                      .arg(table, s.opening ? QStringLiteral(" AND BillType = ?") : QString());
    return st;
}

const SettleStatements &statements(Engine engine, const BillKindInfo &k, const SettledBill &s)
{
    // One per thread: workstations in one process (the tests, the list workers) would otherwise
    // write the same table at once.
    thread_local QHash<QString, SettleStatements> made;
    const QString key = QString::number(int(engine)) + QLatin1Char('/') + t(k.lines) + QLatin1Char('/')
                        + QString::fromUtf8(s.typeName);
    auto it = made.find(key);
    if (it == made.end())
        it = made.insert(key, make(engine, k, s));
    return it.value();
}

QString refusal(const char *text, const QString &code)
{
    return QString::fromUtf8(text).arg(code);
}

// Why a confirmation's guarded change left a bill out, in the operator's words.
[[noreturn]] void refuse(const QSqlDatabase &db, const SettleStatements &st, const BillKindInfo &k,
                         const SettledBill &s, const QString &code, const QString &partner)
{
    QVariantList v{code};
    if (s.opening)
        v << k.openingType;
    auto q = Db::exec(db, st.diagnose, v);
    if (!q.next())
        throw RuleRefused(refusal("单据【%1】已不存在，不能结算。", code));
    if (q.value(0).toString().trimmed() != partner)
        throw RuleRefused(refusal("单据【%1】不是本单据往来单位的单据，不能结算。", code));
    if (!q.value(1).toBool())
        throw RuleRefused(refusal("单据【%1】已经去审，不能结算。", code));
    throw RuleRefused(refusal("单据【%1】的本次结算金额超过了未结金额。", code));
}

void settle(const QSqlDatabase &db, const BillKindInfo &k, const QString &billCode, int direction)
{
    static const QString headerSql = QStringLiteral("SELECT UnitCode FROM %1 WHERE BillCode = ?");
    static const QString linesSql = QStringLiteral("SELECT BusBillCode, BillType, ThisGet FROM %1 WHERE BillCode = ?");
    const Engine engine = Db::engineOf(db);
    // Table names come from the kind's row, never from input.
    const QString partner = Db::scalar(db, headerSql.arg(t(k.header)), {billCode}).toString().trimmed();
    // The bills each settled kind's lines name, checked line by line before anything changes.
    std::vector<std::set<QString>> named(k.settles.size());
    auto q = Db::exec(db, linesSql.arg(t(k.lines)), {billCode});
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        const QString type = q.value(1).toString().trimmed();
        const auto settled = std::find_if(k.settles.begin(), k.settles.end(), [&](const SettledBill &s) {
            return type == QString::fromUtf8(s.typeName);
        });
        if (settled == k.settles.end())
            throw RuleRefused(refusal("单据【%1】的单据类型无法识别，不能结算。", code));
        // What the settled bill's GetedMoney gains when this bill is confirmed.
        if (direction > 0 && Money::fromVariant(q.value(2)).units() * settled->sign < 0)
            throw RuleRefused(refusal("单据【%1】的本次结算金额方向不对，不能结算。", code));
        named[settled - k.settles.begin()].insert(code);
    }
    // The kinds in one order, so two confirmations meet their tables in the same order.
    for (std::size_t i = 0; i < k.settles.size(); ++i) {
        const SettledBill &s = k.settles[i];
        if (named[i].empty())
            continue;
        const SettleStatements &st = statements(engine, k, s);
        QVariantList v{s.sign * direction, billCode, QString::fromUtf8(s.typeName)};
        if (s.opening)
            v << k.openingType;
        if (direction > 0)
            v << partner;
        std::set<QString> changed;
        auto r = Db::exec(db, direction > 0 ? st.confirm : st.cancel, v);
        while (r.next())
            changed.insert(r.value(0).toString().trimmed());
        for (const QString &code : named[i]) {
            if (changed.contains(code))
                continue;
            if (direction > 0)
                refuse(db, st, k, s, code, partner);
            throw RuleRefused(refusal("单据【%1】已不存在，不能取消结算。", code));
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
        throw RuleRefused(QStringLiteral("单据的帐户已不存在，请修改单据的帐户后再审核。"));
}

} // namespace MoneyPosting
