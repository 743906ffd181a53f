#pragma once

#include "core/data/database.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One stock row outside the limits of its variant, as the stock warning window lists it.
struct StockWarningRow
{
    int stockId = 0;
    QString spCode;
    QString spColor;
    QString spSize;
    QString spSn;
    double spLow = 0;
    double spHi = 0;
    double spCount = 0;
};

// The data module: the one connection ADOCon to the open account set, the state load and the
// small services every window shares (bill codes, existence checks, lookups, the stock-limit
// check). The program makes one at start-up and hands it to the windows inside its Session;
// the connection closes with its owner. Tests and tools reach theirs through dm().
//
// Table and field names that callers pass in are accepted only when the schema knows them;
// anything else is refused with DbError before any SQL is built. Values are always bound.
class Tdm
{
public:
    static inline const QString ConnectionName = QStringLiteral("ADOCon");

    Tdm() = default;
    ~Tdm();
    Tdm(const Tdm &) = delete;
    Tdm &operator=(const Tdm &) = delete;

    // Opens the account set `appState().AccountSetName` of the edition `appState().DBType`.
    // Throws DbError whose text is the complete message for the error box. The names are the
    // old program's (its two editions' engines); what they open:
    void ConnToAccess();    // the single-user edition's SQLite file data/<account set>.db
    void ConnToMSSQL2000(); // the network edition's PostgreSQL database on the configured server
    // Adds what an account set of an earlier version lacks (SchemaUpgrade); run by both.
    void upgrade();
    // State load: company fields, the settings file (created when missing) and its values.
    void InitVar();
    // The whole creation: application folder, connection by edition, state load.
    void DataModuleCreate();
    void close();

    bool isOpen() const;
    QSqlDatabase ADOCon() const;
    Engine engine() const;

    // The next bill code of today (or of `day`): header + yyyyMMdd + "-" + a sequence of at
    // least five digits, 00001 for the first bill of the day per header. Empty when an
    // argument is blank. Throws DbError for an unknown table or field and on database errors.
    QString GetBillCode(const QString &table, const QString &field, const QString &header) const;
    QString GetBillCode(const QString &table, const QString &field, const QString &header,
                        const QDate &day) const;

    // Whether a row of `table` has `field` equal to `value` (all three trimmed).
    // Throws DbError for an unknown table or field and on database errors.
    bool HaveValue(const QString &table, const QString &field, const QString &value) const;

    // Whether the master table has at least one row. Throw DbError on database errors.
    bool CheckEmp() const;
    bool CheckCus() const;
    bool CheckSp() const;
    bool CheckColor() const;
    bool CheckSize() const;

    // "3)总仓" for warehouse 3; empty when there is no such warehouse or the query fails.
    QString GetCKInfo(int ckId) const;
    // "5)连衣裙" for class 5 of a class table; empty when not found, for a table that is not a
    // class table, or when the query fails.
    QString GetZlClassCodeAndName(const QString &classTable, int id) const;

    // The stock-limit check: finds every stock row whose count is below the low limit or above
    // the high limit of its own variant (style, colour and size); a limit of 0 is no limit.
    // Keeps the rows for the warning window and tells whether there is any.
    // Throws DbError on database errors (the kept rows are then empty).
    bool IfShowStockWarning();
    const QList<StockWarningRow> &showWarningRows() const { return m_warningRows; }

    // Every colour and size name, in the order they were entered. Throw DbError.
    QStringList colorNames() const;
    QStringList sizeNames() const;

private:
    QList<StockWarningRow> m_warningRows;
};

// The data module of a test or tool, never destroyed (its connection may outlive the
// application object).
Tdm &dm();
