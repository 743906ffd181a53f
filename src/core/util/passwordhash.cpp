#include "passwordhash.h"

#include <sodium.h>

#include <stdexcept>

namespace PasswordHash {
namespace {

void ensureInit()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hash(const QString &plain)
{
    ensureInit();
    const QByteArray pw = plain.trimmed().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &plain)
{
    ensureInit();
    const QString p = plain.trimmed();
    if (stored.isEmpty())
        return p.isEmpty();
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = p.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), quint64(pw.size())) == 0;
}

} // namespace PasswordHash
