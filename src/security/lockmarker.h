#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace orbitra {

// Wrong PINs in a row and when the next try is allowed, as a reading of the boot clock
// (Clock::sinceBootUsec, in ms) that means something only within the boot it names.
struct WrongPins {
    int count = 0;
    QString bootId;                 // empty: not known
    qint64 retryAtMsSinceBoot = 0;

    // The keyring entry's form, "<count> <boot id or -> <ms since boot>".
    QString toEntry() const;
    // None for a text that is neither that form nor an earlier version's "<count> <ms since
    // epoch>" (read as a count with no usable moment).
    static std::optional<WrongPins> fromEntry(const QString &entry);

    friend bool operator==(const WrongPins &, const WrongPins &) = default;
};

// What Orbitra keeps about its app lock outside the keyring, in a small file beside the data:
// that a PIN is set (the file exists), whether device unlock was switched on, and the wrong
// PINs. Never the PIN or its hash. It lets the lock stay shut when the keyring cannot answer,
// and a wrong-PIN count that survives the removal of the keyring's entry.
struct LockMarker {
    bool deviceUnlock = false;
    WrongPins wrongPins;
    Json unknown = Json::object();  // keys of a later version, written back as they were

    friend bool operator==(const LockMarker &a, const LockMarker &b)
    {
        return a.deviceUnlock == b.deviceUnlock && a.wrongPins == b.wrongPins && a.unknown.dump() == b.unknown.dump();
    }
};

// The marker's file. Reads and writes are small and synchronous.
class LockMarkerFile {
public:
    explicit LockMarkerFile(QString path) : m_path(std::move(path)) {}
    // applock.json in the data folder, beside preferences.dat.
    static QString defaultPath();
    QString path() const { return m_path; }

    // None when there is no file. A file that cannot be read still says that a PIN is set,
    // with nothing else known; `problem` then receives why.
    std::optional<LockMarker> read(QString *problem = nullptr) const;
    // Written atomically, the user's alone. Answer why it failed, or an empty text.
    QString write(const LockMarker &marker) const;
    QString remove() const;

private:
    QString m_path;
};

}  // namespace orbitra
