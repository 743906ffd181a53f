/*
 * Keeps the money accounts of ZlBank: the list queries for the windows, reads into Bank, the
 * checks, and the add, change and remove writes. all, pickable and find select the same columns
 * through MIRELO_BANK_COLUMNS, and fromRow reads them back by position. A new account starts with
 * BankMoney 0, and change never writes it. inUse looks for the account in every money bill kind,
 * and change and remove ask it inside their own unit of work, so a used account keeps its opening
 * balance and cannot be deleted.
 */
#include "banks.h"

#include "core/bills/billkinds.h"
#include "core/data/database.h"

#include <QDateTime>

namespace Banks {
namespace {

// Reads by position, so the order here must match MIRELO_BANK_COLUMNS; a column added to one needs
// the other.
Bank fromRow(const auto &q)
{
    Bank b;
    b.id = q.value(0).toInt();
    b.name = q.value(1).toString();
    b.code = q.value(2).toString();
    b.addr = q.value(3).toString();
    b.man = q.value(4).toString();
    b.note = q.value(5).toString();
    b.initMoney = Money::fromVariant(q.value(6));
    b.money = Money::fromVariant(q.value(7));
    // Any BankState other than exactly StoppedState, including an empty one, reads as not stopped.
    b.stopped = q.value(8).toString() == QString::fromUtf8(StoppedState);
    return b;
}

// A plain literal so that it joins the neighbouring literals of each SELECT at compile time.
#define MIRELO_BANK_COLUMNS "iID, BankName, BankCode, BankAddr, BankMan, BankNote, BankInitMoney, BankMoney, BankState"

QString state(const Bank &b) { return b.stopped ? QString::fromUtf8(StoppedState) : QStringLiteral("启用"); }

} // namespace

ListQuery listQuery()
{
    return ListQuery(QStringLiteral("SELECT * FROM ZlBank"), {QStringLiteral("iID")});
}

ListQuery balancesQuery()
{
    // BMoney is the current balance: an opening of 100 with a movement of 30 gives 130.
    return ListQuery(QStringLiteral("SELECT iID, BankName, BankCode, BankAddr, BankMan, BankMoney, BankInitMoney,"
                                    " (BankMoney + BankInitMoney) AS BMoney, BankNote FROM ZlBank"),
                     {QStringLiteral("iID")});
}

QList<Bank> all(const QSqlDatabase &db)
{
    static const QString sql = QStringLiteral("SELECT " MIRELO_BANK_COLUMNS " FROM ZlBank ORDER BY iID");
    QList<Bank> out;
    auto q = Db::exec(db, sql);
    while (q.next())
        out << fromRow(q);
    return out;
}

QList<Bank> pickable(const QSqlDatabase &db)
{
    // Stopped accounts are left out, so they cannot be chosen on a new bill.
    static const QString sql = QStringLiteral("SELECT " MIRELO_BANK_COLUMNS " FROM ZlBank WHERE BankState <> ? ORDER BY iID");
    QList<Bank> out;
    auto q = Db::exec(db, sql, {QString::fromUtf8(StoppedState)});
    while (q.next())
        out << fromRow(q);
    return out;
}

std::optional<Bank> find(const QSqlDatabase &db, int id)
{
    static const QString sql = QStringLiteral("SELECT " MIRELO_BANK_COLUMNS " FROM ZlBank WHERE iID = ?");
    auto q = Db::exec(db, sql, {id});
    if (!q.next())
        return std::nullopt;
    return fromRow(q);
}

bool codeTaken(const QSqlDatabase &db, const QString &code)
{
    static const QString sql = QStringLiteral("SELECT 1 FROM ZlBank WHERE BankCode = ?");
    return Db::exists(db, sql, {code.trimmed()});
}

bool inUse(const QSqlDatabase &db, int id)
{
    // Income, expense, payment, receipt: saved and confirmed bills alike.
    static const QString sql = [] {
        QStringList any;
        for (const BillKindInfo &k : BillKinds::money())
            any << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE BankID = ?)").arg(QLatin1String(k.header));
        // One EXISTS per money kind, joined by OR, so the query gives a row as soon as any kind's
        // header uses the account.
        return QStringLiteral("SELECT 1 WHERE ") + any.join(QStringLiteral(" OR "));
    }();
    QVariantList ids;
    // One bound copy of the id per EXISTS, in the same count as the loop that built the text: four
    // kinds need four copies.
    for (size_t i = 0; i < BillKinds::money().size(); ++i)
        ids << id;
    return Db::exists(db, sql, ids);
}

int add(const QSqlDatabase &db, const Bank &b, const QString &operatorName)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO ZlBank (BankName, BankCode, BankAddr, BankMan, BankNote, BankInitMoney, BankMoney,"
        " BankState, OperMan, InputDate, LastDate) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
    static const QString lastId = QStringLiteral("SELECT MAX(iID) FROM ZlBank");
    const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
    Transaction tr(db);
    // BankMoney starts at 0; the 0 is written into the statement, not bound.
    Db::exec(db, sql, {b.name.trimmed(), b.code.trimmed(), b.addr.trimmed(), b.man.trimmed(),
                       b.note.trimmed(), Db::money(db, b.initMoney), state(b), operatorName, now, now});
    // Read inside the same transaction, right after the insert.
    const int id = Db::scalar(db, lastId).toInt();
    tr.commit();
    return id;
}

void change(const QSqlDatabase &db, const Bank &b, const QString &operatorName)
{
    static const QString sql = QStringLiteral(
        "UPDATE ZlBank SET BankName = ?, BankCode = ?, BankAddr = ?, BankMan = ?, BankNote = ?,"
        " BankInitMoney = ?, BankState = ?, OperMan = ?, LastDate = ? WHERE iID = ?");
    static const QString initSql = QStringLiteral("SELECT BankInitMoney FROM ZlBank WHERE iID = ?");
    // On a deadlock the whole lambda runs again, so the stored opening is read afresh each time.
    Db::retriedTransaction(db, [&] {
        const QVariant stored = Db::scalar(db, initSql, {b.id});
        // No value means no row with that id.
        if (!stored.isValid())
            throw RuleRefused(QStringLiteral("该银行帐户已不存在。"));
        // Only the opening balance is guarded: while no bill uses the account it may change, and
        // the other fields may change at any time.
        if (Money::fromVariant(stored) != b.initMoney && inUse(db, b.id))
            throw RuleRefused(QStringLiteral("该银行帐户已经开始在使用，不能再修改期初余额。"));
        Db::exec(db, sql, {b.name.trimmed(), b.code.trimmed(), b.addr.trimmed(), b.man.trimmed(),
                           b.note.trimmed(), Db::money(db, b.initMoney), state(b), operatorName,
                           Db::dateTime(db, QDateTime::currentDateTime()), b.id});
    });
}

Removal remove(const QSqlDatabase &db, int id)
{
    static const QString sql = QStringLiteral("DELETE FROM ZlBank WHERE iID = ?");
    // The row goes first and the use is checked after it, in the same unit of work: a bill
    // being saved on another workstation holds the account's row (see MoneyStore), so either
    // the delete waits for it and then sees the bill, or the bill waits and finds no account.
    Transaction tr(db, Transaction::Lock::Immediate);
    auto q = Db::exec(db, sql, {id});
    // No row deleted means the account was already gone.
    if (q.numRowsAffected() != 1)
        return Removal::Gone;
    if (inUse(db, id))
        return Removal::InUse; // rolled back
    tr.commit();
    return Removal::Removed;
}

} // namespace Banks
