#pragma once

#include <QSqlDatabase>

// What every new account set holds: the schema, the built-in operator "admin" with every right,
// the module catalogue and the default lists. Built by code, so no binary template file exists.
namespace AccountTemplate {

// Creates the tables and the template rows in an empty database. Throws DbError.
void build(const QSqlDatabase &db);

// Adds the rows of the module catalogue (ZlFunModule) that an account set made by an earlier
// version lacks, so that rights added since are guarded there too. Throws DbError.
void completeModuleCatalogue(const QSqlDatabase &db);

// Adds a small believable shop (classes, colours, sizes, warehouses, styles with variants and
// barcodes, partners, employees) for the demonstration account set. Throws DbError.
void addDemoShop(const QSqlDatabase &db);

// The name of the built-in operator.
inline constexpr const char *AdminCode = "admin";

} // namespace AccountTemplate
