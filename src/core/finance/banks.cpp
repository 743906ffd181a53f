#include "banks.h"

#include "core/data/database.h"

#include <QDateTime>

namespace Banks {
namespace {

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
    b.stopped = q.value(8).toString() == QString::fromUtf8(StoppedState);
    return b;
}

#define MIRELO_BANK_COLUMNS "iID, BankName, BankCode, BankAddr, BankMan, BankNote, BankInitMoney, BankMoney, BankState"

QString state(const Bank &b) { return b.stopped ? QString::fromUtf8(StoppedState) : QStringLiteral("启用"); }

} // namespace

QList<Bank> pickable(const QSqlDatabase &db)
{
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
    static const QString sql = QStringLiteral(
        "SELECT 1 WHERE EXISTS (SELECT 1 FROM SRDJ WHERE BankID = ?) OR EXISTS (SELECT 1 FROM ZCDJ WHERE BankID = ?)"
        " OR EXISTS (SELECT 1 FROM JHFK WHERE BankID = ?) OR EXISTS (SELECT 1 FROM SXSK WHERE BankID = ?)");
    return Db::exists(db, sql, {id, id, id, id});
}

int add(const QSqlDatabase &db, const Bank &b, const QString &operatorName)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO ZlBank (BankName, BankCode, BankAddr, BankMan, BankNote, BankInitMoney, BankMoney,"
        " BankState, OperMan, InputDate, LastDate) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
    static const QString lastId = QStringLiteral("SELECT MAX(iID) FROM ZlBank");
    const QVariant now = Db::dateTime(db, QDateTime::currentDateTime());
    Transaction tr(db);
    Db::exec(db, sql, {b.name.trimmed(), b.code.trimmed(), b.addr.trimmed(), b.man.trimmed(),
                       b.note.trimmed(), Db::money(db, b.initMoney), state(b), operatorName, now, now});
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
    Db::retriedTransaction(db, [&] {
        const QVariant stored = Db::scalar(db, initSql, {b.id});
        if (!stored.isValid())
            throw DbError(QStringLiteral("该银行帐户已不存在。"));
        if (Money::fromVariant(stored) != b.initMoney && inUse(db, b.id))
            throw DbError(QStringLiteral("该银行帐户已经开始在使用，不能再修改期初余额。"));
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
    if (q.numRowsAffected() != 1)
        return Removal::Gone;
    if (inUse(db, id))
        return Removal::InUse; // rolled back
    tr.commit();
    return Removal::Removed;
}

} // namespace Banks
