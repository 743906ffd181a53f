#pragma once

#include "core/lists/listquery.h"

#include <QSqlDatabase>
#include <QString>

// Colours and sizes: a key iID, a short code used in goods codes and barcodes, and the name
// that variants, bills and stock store.
namespace CodeNameList {

struct Kind
{
    const char *table;
    const char *codeColumn;
    const char *nameColumn;
};

inline constexpr Kind Colours{"ZlSpColor", "ColorCode", "SpColor"};
inline constexpr Kind Sizes{"ZlSize", "SizeCode", "SizeName"};

struct Entry
{
    int id = 0;
    QString code;
    QString name;
};

ListQuery listQuery(const Kind &kind);
bool codeExists(const QSqlDatabase &db, const Kind &kind, const QString &code);
bool nameExists(const QSqlDatabase &db, const Kind &kind, const QString &name);
// The entry, or id 0 when it is gone. Throws DbError.
Entry load(const QSqlDatabase &db, const Kind &kind, int id);
int insert(const QSqlDatabase &db, const Kind &kind, const QString &code, const QString &name);
// Only the code changes: the name is what other records store.
void updateCode(const QSqlDatabase &db, const Kind &kind, int id, const QString &code);
void remove(const QSqlDatabase &db, const Kind &kind, int id);

} // namespace CodeNameList
