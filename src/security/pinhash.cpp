#include "security/pinhash.h"

#include <QRegularExpression>

#include <sodium.h>

#include <stdexcept>

namespace orbitra::pinhash {

namespace {

// About 0.1 to 0.3 s on a desktop: slow enough that trying all million PINs of a stolen
// entry takes days, quick enough for an unlock.
constexpr unsigned long long opsLimit = 3;
constexpr size_t memLimit = 64u * 1024 * 1024;
// A stored hash asking for more than this is refused rather than run: it could stall or
// exhaust memory.
constexpr unsigned long long maxOps = 64;
constexpr unsigned long long maxMemKib = 1024 * 1024;  // 1 GiB

bool ready()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

// The m= and t= of an Argon2id string, or false when it is not one libsodium reads.
bool parameters(const QByteArray &text, unsigned long long &memKib, unsigned long long &ops)
{
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=(\\d{1,10}),t=(\\d{1,10}),p=(\\d{1,3})\\$[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return false;
    memKib = match.captured(1).toULongLong();
    ops = match.captured(2).toULongLong();
    return true;
}

}  // namespace

bool isPin(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4,6}$"));
    return pattern.match(text).hasMatch();
}

QString hash(const QString &pin)
{
    if (!ready())
        throw std::runtime_error("libsodium could not be initialised");
    const QByteArray bytes = pin.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), bytes.size(), opsLimit, memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("the PIN could not be hashed (out of memory)");
    return QString::fromLatin1(out);
}

Stored classify(const QString &stored)
{
    if (isPin(stored))
        return Stored::PlainDigits;
    if (!ready() || stored.size() >= crypto_pwhash_STRBYTES)
        return Stored::Unusable;
    const QByteArray text = stored.toLatin1();
    unsigned long long memKib = 0, ops = 0;
    if (!parameters(text, memKib, ops) || memKib > maxMemKib || ops > maxOps)
        return Stored::Unusable;
    switch (crypto_pwhash_str_needs_rehash(text.constData(), opsLimit, memLimit)) {
    case 0: return Stored::Hash;
    case 1: return Stored::OldHash;
    default: return Stored::Unusable;
    }
}

bool matches(const QString &stored, const QString &candidate)
{
    if (!isPin(candidate))
        return false;
    switch (classify(stored)) {
    case Stored::PlainDigits:
        return stored == candidate;
    case Stored::Hash:
    case Stored::OldHash: {
        const QByteArray text = stored.toLatin1();
        const QByteArray pin = candidate.toUtf8();
        return crypto_pwhash_str_verify(text.constData(), pin.constData(), pin.size()) == 0;
    }
    case Stored::Unusable:
        return false;
    }
    return false;
}

}  // namespace orbitra::pinhash
