#pragma once

#include "core/data/database.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// What the reliability suites do to an account set and what they check afterwards. Core only:
// the crash driver (a plain program that is killed at random) and the workstation suite both
// use it, so both exercise the same bills through the same stores.
namespace Reliability {

// Where the driver finds its account set, as one command-line word:
// "sqlite:/path/file.db" or "pg://user@host:port/database".
QString targetOf(const ConnectionSpec &spec);
// Throws DbError for a word that is neither.
ConnectionSpec parseTarget(const QString &target);

// Adds what the workload trades in to a new account set: two warehouses, a few styles in
// colours and sizes, two suppliers and two customers with opening balances, two accounts and
// two fee items. Throws DbError.
void seedShop(const QSqlDatabase &db);

// Random work on one connection: new goods bills of every kind (some confirmed at once),
// confirmations, cancellations, deletions and changes of drafts, front-desk checkouts (some
// held first) and money bills (receipts and payments settling open bills, income, expense).
// Every bill it writes has lines, and its header total is the sum of its lines.
class Workload
{
public:
    Workload(QSqlDatabase db, quint64 seed, QString operatorName);

    // One operation. What the stores refuse for a business reason (a bill another workstation
    // confirmed, deleted or settled first, more settled than is open) is the normal course of
    // shared work and counts as done. Anything else is a fault and goes to `fault`.
    void step();

    // Confirms `code` of `kind` (for the race on one bill): whether this call posted it.
    bool confirmOnce(int kind, const QString &code);
    // A new draft goods bill of a random kind dated `day`. The workload only ever picks bills
    // dated today, so a bill of another day is left to the caller (for the race above).
    QString saveDraft(const QDate &day = QDate::currentDate());
    // The kind of a bill code, by its prefix.
    static int kindOfCode(const QString &code);

    std::function<void(const QString &)> fault;
    int steps() const { return m_steps; }

private:
    void newGoodsBill();
    void confirmDraft();
    void cancelConfirmed();
    void deleteDraft();
    void changeDraft();
    void checkout();
    void moneyBill();
    QString pickBill(int kind, bool confirmed);
    void report(const QString &what);

    QSqlDatabase m_db;
    QRandomGenerator m_rng;
    QString m_op;
    int m_steps = 0;
};

// Every invariant that must hold after any number of crashes or of concurrent workstations,
// checked while nothing writes. Empty when all hold; otherwise one text per broken invariant,
// each starting with the invariant's name.
QStringList brokenInvariants(const QSqlDatabase &db);

} // namespace Reliability
