/*
 * Keeps the app lock's marker, a small JSON file with the device unlock flag, the count of wrong
 * PINs and a retry time tied to one boot. Reading tells a missing file, which gives no marker,
 * from an unusable one, which gives a default marker and a reason. Keys it does not know are
 * carried from read to write, so rewriting the marker does not lose them.
 */
#include "security/lockmarker.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace orbitra {

namespace {

constexpr char format[] = "orbitra-app-lock";
constexpr int version = 1;
constexpr qint64 largestFile = 64 * 1024;  // a marker is a few dozen bytes

}  // namespace

// Three fields parted by spaces, with a dash for a missing boot id: a count of 3 without one and a
// time of 0 gives "3 - 0".
QString WrongPins::toEntry() const
{
    return QStringLiteral("%1 %2 %3").arg(count).arg(bootId.isEmpty() ? QStringLiteral("-") : bootId).arg(retryAtMsSinceBoot);
}

// Takes two fields, count and time, or three with the boot id between. "3 5000" and "3 - 5000"
// both keep the count alone: a time since boot means nothing without knowing which boot. The time
// must still be a number, or the whole entry is refused.
std::optional<WrongPins> WrongPins::fromEntry(const QString &entry)
{
    const QStringList parts = entry.split(QLatin1Char(' '));
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    bool countOk = false, atOk = false;
    WrongPins read;
    read.count = parts[0].toInt(&countOk);
    const qint64 at = parts.back().toLongLong(&atOk);
    if (!countOk || !atOk || read.count < 0)
        return std::nullopt;
    if (parts.size() == 3 && parts[1] != QLatin1String("-")) {
        read.bootId = parts[1];
        read.retryAtMsSinceBoot = at;
    }
    return read;
}

QString LockMarkerFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/applock.json");
}

std::optional<LockMarker> LockMarkerFile::read(QString *problem) const
{
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    LockMarker marker;
    const auto fail = [&](const QString &why) {
        if (problem)
            *problem = QDir::toNativeSeparators(m_path) + QStringLiteral(": ") + why;
        return marker;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // One byte more than allowed is enough to notice a file that is too large without loading all
    // of it.
    const QByteArray bytes = file.read(largestFile + 1);
    if (bytes.size() > largestFile)
        return fail(QStringLiteral("too large"));
    // With exceptions off, broken JSON comes back as a discarded value, which is no object. That
    // test must stay first, as value() throws on anything else.
    Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!json.is_object() || json.value("format", Json()) != format)
        return fail(QStringLiteral("not an app lock marker"));
    // Checks the type before get(), which would throw on a mismatch; a missing or mistyped key
    // counts as false here and as 0 below.
    const auto flag = [&](const char *key) {
        const auto found = json.find(key);
        return found != json.end() && found->is_boolean() && found->get<bool>();
    };
    const auto number = [&](const char *key) -> qint64 {
        const auto found = json.find(key);
        return found != json.end() && found->is_number_integer() ? found->get<qint64>() : 0;
    };
    marker.deviceUnlock = flag("deviceUnlock");
    // Clamped while still 64 bits wide, so the cast cannot overflow: -5 becomes 0 and
    // 5,000,000,000 becomes 1,000,000.
    marker.wrongPins.count = int(std::clamp<qint64>(number("wrongPins"), 0, 1'000'000));
    if (const auto boot = json.find("bootId"); boot != json.end() && boot->is_string()) {
        marker.wrongPins.bootId = fromStd(boot->get<std::string>());
        marker.wrongPins.retryAtMsSinceBoot = number("retryAtMsSinceBoot");
    }
    // What is left after this is what write() puts back.
    for (const char *known : {"format", "version", "deviceUnlock", "wrongPins", "bootId", "retryAtMsSinceBoot"})
        json.erase(known);
    marker.unknown = std::move(json);
    return marker;
}

QString LockMarkerFile::write(const LockMarker &marker) const
{
    Json json = {{"format", format}, {"version", version}, {"deviceUnlock", marker.deviceUnlock},
                 {"wrongPins", marker.wrongPins.count}};
    if (marker.wrongPins.count > 0 && !marker.wrongPins.bootId.isEmpty()) {
        json["bootId"] = toStd(marker.wrongPins.bootId);
        json["retryAtMsSinceBoot"] = marker.wrongPins.retryAtMsSinceBoot;
    }
    // The marker's own keys win over carried ones of the same name.
    for (const auto &[key, value] : marker.unknown.items())
        if (!json.contains(key))
            json[key] = value;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!makePrivateFolder(folder))
        return QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder));
    return writeFileAtomically(m_path, {QByteArray::fromStdString(json.dump(2)) + '\n'});
}

QString LockMarkerFile::remove() const
{
    QFile file(m_path);
    // A marker already gone counts as removed; an empty text means success.
    if (!file.exists())
        return {};
    if (!file.remove())
        return QStringLiteral("cannot remove %1: %2").arg(QDir::toNativeSeparators(m_path), file.errorString());
    syncFolder(QFileInfo(m_path).absolutePath());
    return {};
}

}  // namespace orbitra
