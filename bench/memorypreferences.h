#pragma once

#include "platform/preferencestore.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <variant>

namespace orbitra {

// Preferences held in memory, texts as UTF-8 as FilePreferenceStore holds them, so that a
// benchmark times the store's own work and no disk. Saves go nowhere else.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    QHash<QString, std::variant<bool, QByteArray>> values;

    // A household's stored data, with onboarding done, as the store finds it at start.
    static void holdHousehold(MemoryPreferenceStore &store, const std::string &payload);
    static QByteArray paddedText(const std::string &text);

    QCoro::Task<> open() override;
    std::optional<bool> flag(const QString &key) const override;
    std::optional<QString> text(const QString &key) const override;
    std::optional<QByteArray> utf8Text(const QString &key) const override;
    QCoro::Task<> setFlag(const QString &key, bool value) override;
    QCoro::Task<> setText(const QString &key, const QString &value) override;
    QCoro::Task<> setUtf8Text(const QString &key, const QByteArray &value) override;
    QCoro::Task<> remove(const QString &key) override;
    QCoro::Task<QString> keepAside(const QString &key, const QString &value) override;
};

}  // namespace orbitra
