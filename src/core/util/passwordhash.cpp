/*
 * Hashes and checks passwords with libsodium's crypto_pwhash string format. The cost level is
 * process-wide, kept in an atomic and read on each hash. Both hash and verify trim the plain text,
 * so surrounding spaces never matter.
 */
#include "passwordhash.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace PasswordHash {
namespace {

void ensureInit()
{
    // sodium_init runs once, on the first call. If it failed, every later call throws again.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

std::atomic<Cost> g_cost{Cost::Interactive};

} // namespace

void setCost(Cost cost)
{
    g_cost.store(cost);
}

Cost cost()
{
    return g_cost.load();
}

QString hash(const QString &plain)
{
    ensureInit();
    // Trimmed, so " abc " and "abc" give the same hash.
    const QByteArray pw = plain.trimmed().toUtf8();
    const bool minimum = cost() == Cost::Minimum;
    const unsigned long long ops =
        minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    // The stored string carries its own limits and salt, so verify needs no cost setting.
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), ops, mem) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &plain)
{
    ensureInit();
    const QString p = plain.trimmed();
    // An empty stored value matches only a password that is empty after trimming.
    if (stored.isEmpty())
        return p.isEmpty();
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = p.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), quint64(pw.size())) == 0;
}

} // namespace PasswordHash
