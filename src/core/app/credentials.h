#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// An operator's own credentials in ZlUserInfo: password, recovery question and answer.
// Passwords and answers are stored only as hashes (PasswordHash); the question stays plain text.
// Every text is trimmed before use. Every function throws DbError.
namespace Credentials {

// The fixed choice of recovery questions, in the order the lists show them.
const QStringList &questions();

// The stored recovery question of the operator, or nothing when no operator has this code.
std::optional<QString> question(const QSqlDatabase &db, const QString &code);

// Whether code, question and answer belong together. An operator who never set a question
// cannot recover a password: an empty question or answer never matches.
bool recoveryMatches(const QSqlDatabase &db, const QString &code, const QString &question,
                     const QString &answer);

// Stores the hash of the new password (an empty password is allowed). Returns whether an
// operator with this code exists.
bool setPassword(const QSqlDatabase &db, const QString &code, const QString &newPassword);

// Sets a forgotten password, checking code, question and answer in the same unit of work.
// Returns whether they matched (and the password was set).
bool resetPassword(const QSqlDatabase &db, const QString &code, const QString &question,
                   const QString &answer, const QString &newPassword);

// Whether `password` is the operator's stored password; false for an unknown code.
bool checkPassword(const QSqlDatabase &db, const QString &code, const QString &password);

// Replaces question and answer once password, old question and old answer are right.
// Returns whether they were (and the change was stored).
bool changeQuestion(const QSqlDatabase &db, const QString &code, const QString &password,
                    const QString &oldQuestion, const QString &oldAnswer,
                    const QString &newQuestion, const QString &newAnswer);

} // namespace Credentials
