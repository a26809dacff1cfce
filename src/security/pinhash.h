#pragma once

#include <QString>

namespace orbitra {

// A PIN at rest: an Argon2id hash (libsodium's crypto_pwhash_str form, "$argon2id$v=19$m=…,
// t=…,p=…$salt$hash"), which carries its own parameters so that they can be raised later.
// Both calls are slow on purpose: run them off the UI thread.
namespace pinhash {

// A PIN: 4 to 6 of the digits 0 to 9 and nothing else.
bool isPin(const QString &text);

// Throws std::runtime_error when libsodium cannot make the hash (out of memory).
QString hash(const QString &pin);

enum class Stored {
    Hash,        // a hash with the parameters in force
    OldHash,     // a hash with other usable parameters: verify, then write a new one
    PlainDigits, // an earlier version's PIN in the clear: verify, then write a hash
    Unusable,    // anything else, including a hash whose parameters are unknown or too large
};
Stored classify(const QString &stored);

// Whether `candidate` (already trimmed) is the PIN that `stored` holds; false for an
// unusable stored value.
bool matches(const QString &stored, const QString &candidate);

}  // namespace pinhash
}  // namespace orbitra
