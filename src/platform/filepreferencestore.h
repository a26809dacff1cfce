#pragma once

#include "platform/preferencestore.h"

#include <QMap>
#include <QString>
#include <QThreadPool>

#include <variant>

namespace orbitra {

// Preferences kept in one JSON object on disk, rewritten whole and atomically on every
// change. Getters answer from memory; the file is read and written on a thread of the
// store's own, one job at a time, so writes land in the order they were made.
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
    QCoro::Task<> setFlag(const QString &key, bool value) override;
    QCoro::Task<> setText(const QString &key, const QString &value) override;
    QCoro::Task<> remove(const QString &key) override;
    QCoro::Task<QString> keepAside(const QString &key, const QString &value) override;

private:
    using Values = QMap<QString, std::variant<bool, QString>>;

    QCoro::Task<> save();

    const QString m_path;
    Values m_values;
    bool m_opened = false;
    // Set when an unreadable file could not be moved out of the way: writing then would
    // replace the user's only copy, so every write is refused with this reason.
    QString m_refusal;
    QThreadPool m_pool;
};

}  // namespace orbitra
