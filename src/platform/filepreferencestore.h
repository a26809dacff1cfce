#pragma once

#include "platform/preferencestore.h"

#include <QMap>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace orbitra {

struct PreferenceDiskState;

// A text the writer holds rather than the store's memory: the one encode makes, or (no encode)
// the one last given to the writer, which it takes from the file or keeps from a failed write.
struct DeferredText {
    std::shared_ptr<const TextEncoder> encode;
    friend bool operator==(const DeferredText &, const DeferredText &) = default;
};
using HeldPreferenceValue = std::variant<bool, QByteArray, DeferredText>;  // texts as UTF-8
using HeldPreferenceValues = QMap<QString, HeldPreferenceValue>;

// Preferences kept in one file on disk, rewritten whole and atomically on every change.
// Getters answer from memory; the file is read and written on a thread of the store's own,
// one job at a time, so writes land in the order they were made.
//
// The file holds a first line naming the format and its version, then one line of JSON
// giving each key its flag or the length in bytes of its text, then the texts' UTF-8
// bytes back to back in that order: large texts are stored as they are, neither escaped
// nor converted. A file that does not add up exactly is unreadable, and is moved aside
// whole. The older form, one JSON object of flags and texts, is still read; when there is
// no file at the path yet, the same name ending in .json is read instead, and removed once
// its values are saved in the new file.
class FilePreferenceStore final : public PreferenceStore {
public:
    explicit FilePreferenceStore(const QString &path);
    ~FilePreferenceStore() override;  // waits for the writes still queued
    Q_DISABLE_COPY_MOVE(FilePreferenceStore)

    static QString defaultPath();
    QString path() const { return m_path; }

    QCoro::Task<> open() override;
    std::optional<bool> flag(const QString &key) const override;
    std::optional<QString> text(const QString &key) const override;
    std::optional<QByteArray> utf8Text(const QString &key) const override;
    QCoro::Task<> setFlag(const QString &key, bool value) override;
    QCoro::Task<> setText(const QString &key, const QString &value) override;
    QCoro::Task<> setUtf8Text(const QString &key, const QByteArray &value) override;
    QCoro::Task<> remove(const QString &key) override;
    QCoro::Task<> setEncodedText(const QString &key, TextEncoder encode) override;
    void releaseText(const QString &key) override;
    QCoro::Task<> replaceValues(QList<PreferenceValue> values) override;
    QCoro::Task<QString> keepAside(const QString &key, const QString &value) override;
    QString location() const override { return m_path; }
    QString keptAsideAtOpen() const override { return m_keptAside; }
    QString readOnlyReason() const override { return m_refusal; }
    bool waitForWrites(int milliseconds) override { return m_pool.waitForDone(milliseconds); }

private:
    using Values = HeldPreferenceValues;

    // keepOnFailure: a text encoded for a write that failed stays with the writer, for the
    // next write to carry (memory holds only its mark).
    QCoro::Task<> save(bool keepOnFailure = true);
    std::optional<QByteArray> textOfWriter(const QString &key) const;
    static QCoro::Task<> refuse(QString reason);

    const QString m_path;
    Values m_values;
    bool m_opened = false;
    // Set when an unreadable file could not be moved out of the way: writing then would
    // replace the user's only copy, so every write is refused with this reason.
    QString m_refusal;
    // The older file the values were read from, removed once the first write has landed.
    QString m_migratedFrom;
    QString m_keptAside;  // where open() moved a file it could not read
    // What the writes know of the file on disk, used only on the store's own thread.
    std::shared_ptr<PreferenceDiskState> m_disk;
    mutable QThreadPool m_pool;
};

}  // namespace orbitra
