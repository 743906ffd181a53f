#pragma once

#include "core/lists/listquery.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The small one-column lists that the goods dialog picks from and the operator keeps by hand:
// brands, 规格 (SpKg) names, seasons, units, in/out kinds (and the size names). Each row is a key
// iID and one name; goods and bills store the name itself, so changing or deleting an entry
// never touches what was stored before.
namespace NameList {

struct Kind
{
    const char *table;
    const char *column;
};

inline constexpr Kind SizeNames{"ZlSize", "SizeName"};
inline constexpr Kind Brands{"ZlSpPinPai", "SpPinPai"};
inline constexpr Kind Specs{"ZlSpKg", "SpKg"};
inline constexpr Kind InOutTypes{"ZlInOutType", "ClassName"};
inline constexpr Kind Seasons{"ZlJZ", "JZ"};
inline constexpr Kind Units{"ZlDW", "DW"};

// iID and the name column, in the order of entry.
ListQuery listQuery(const Kind &kind);
// The names, trimmed, in the order of entry (for a drop-down list). Throws DbError.
QStringList names(const QSqlDatabase &db, const Kind &kind);
// Each throws DbError. Names are stored trimmed; insert returns the new key.
int insert(const QSqlDatabase &db, const Kind &kind, const QString &name);
void rename(const QSqlDatabase &db, const Kind &kind, int id, const QString &name);
void remove(const QSqlDatabase &db, const Kind &kind, int id);

} // namespace NameList
