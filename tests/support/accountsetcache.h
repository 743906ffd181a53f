#pragma once

#include "testdb.h"

#include <QString>

// Account sets built once per test program, in a folder of its own under the temporary folder,
// and copied for every test that needs a fresh one: building the schema and the demonstration
// shop for each test is what used to make the tests slow. Used by the fixtures of testdb.h.
namespace AccountSetCache {

// A closed SQLite file holding `content`, to be copied and never opened. Throws DbError.
QString sqliteFile(TestDb::Content content);

// A PostgreSQL database holding `content` with no connection open, for
// CREATE DATABASE ... TEMPLATE. Dropped when the test program ends. Throws DbError.
QString serverTemplate(TestDb::Content content);

// A data folder as AccountSets::ensureInstalled leaves an empty one, with every connection to
// it closed. Empty with `error` set when the installation failed.
QString installedDataPath(const QString &defaultPassword, QString *error);

// Copies a closed SQLite file to `to`, which must not exist, owner-only like the program's own
// account-set files.
bool copyClosedFile(const QString &from, const QString &to, QString *error);

} // namespace AccountSetCache
