#pragma once

#include <QString>

// Passwords and recovery answers are kept only as Argon2id hashes.
namespace PasswordHash {

// How much work a new hash costs. The program always hashes at Interactive (libsodium's
// interactive limits: 64 MiB, two passes). Only test fixtures lower it to Minimum, libsodium's
// smallest limits, because a test run builds hundreds of account sets and operators.
enum class Cost { Interactive, Minimum };

// Process-wide; applies to every later `hash`. Verification does not depend on it: the cost is
// part of the stored text, so hashes made at any cost keep verifying.
void setCost(Cost cost);
Cost cost();

// A hash of the trimmed text (Argon2id, with its own random salt).
QString hash(const QString &plain);
// Whether `plain`, trimmed, matches `stored`. An empty stored value matches only an empty text.
bool verify(const QString &stored, const QString &plain);

} // namespace PasswordHash
