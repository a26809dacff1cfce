#pragma once

#include "platform/preferencestore.h"

#include <QHash>
#include <QList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>

namespace orbitra::test {

// An in-memory preference store that records what was written.
class FakePreferenceStore final : public PreferenceStore {
public:
    QHash<QString, QVariant> values;  // bool or QString
    QList<QString> writes;             // keys in write order
    QList<QPair<QString, QString>> keptAside;
    bool failWrites = false;
    bool failKeepAside = false;  // keepAside answers that nothing could be kept
    std::function<void(const QString &key)> onWrite;  // called as each write starts
    int opens = 0;

    QCoro::Task<> open() override;
    std::optional<bool> flag(const QString &key) const override;
    std::optional<QString> text(const QString &key) const override;
    QCoro::Task<> setFlag(const QString &key, bool value) override;
    QCoro::Task<> setText(const QString &key, const QString &value) override;
    QCoro::Task<> remove(const QString &key) override;
    // All or nothing, as the file store writes them.
    QCoro::Task<> replaceValues(QList<PreferenceValue> values) override;
    QCoro::Task<QString> keepAside(const QString &key, const QString &value) override;
    // A folder of its own, so that tests running side by side never share a journal.
    QString dataFolder() const override { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

}  // namespace orbitra::test
