#pragma once

#include "core/lists/listquery.h"
#include "core/util/money.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Customers and suppliers (ZlCustom). Bills name a partner by its code (UnitCode), so a partner
// that a bill names is never deleted: it is retired by setting it to "停用".
namespace Partners {

inline const QString StateOn = QStringLiteral("启用");
inline const QString StateOff = QStringLiteral("停用");

struct Partner
{
    QString code;
    QString name;
    int classId = 0;
    QString state = StateOn;
    QString man, phone, fax, addr, email, url;
    QString bank, accNo, taxNo;
    QString note;
    Money price = Money::fromInt(1); // reference discount rate; 1 = none
    // Running balances: kept by bill confirmation, never written by the partner dialog.
    Money ys, yf;
};

ListQuery listQuery();

// Throw DbError.
bool exists(const QSqlDatabase &db, const QString &code);
std::optional<Partner> load(const QSqlDatabase &db, const QString &code);
// A new partner with zero balances; every text is stored trimmed.
void insert(const QSqlDatabase &db, const Partner &p, const QString &operatorName,
            const QDateTime &now = QDateTime::currentDateTime());
// Writes what the dialog edits (not the code, the balances or the creation time). False when
// the partner no longer exists.
bool update(const QSqlDatabase &db, const Partner &p, const QString &operatorName,
            const QDateTime &now = QDateTime::currentDateTime());
bool setState(const QSqlDatabase &db, const QString &code, const QString &state);

// The first table, in the order checked, whose rows name the partner; empty when none does.
QString usedIn(const QSqlDatabase &db, const QString &code);
// Deletes the partner unless a bill names it; the check is repeated inside the deleting
// transaction. Returns the table that names it, or empty when deleted (or already gone).
QString remove(const QSqlDatabase &db, const QString &code);

} // namespace Partners
