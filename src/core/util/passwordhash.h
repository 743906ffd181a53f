#pragma once

#include <QString>

// Passwords and recovery answers are kept only as Argon2id hashes.
namespace PasswordHash {

// A hash of the trimmed text (Argon2id, with its own random salt).
QString hash(const QString &plain);
// Whether `plain`, trimmed, matches `stored`. An empty stored value matches only an empty text.
bool verify(const QString &stored, const QString &plain);

} // namespace PasswordHash
