#pragma once

#include "platform/filedialogs.h"

#include <QDBusConnection>

#include <chrono>

namespace orbitra {

// The XDG desktop portal's FileChooser, which every Linux desktop serves (and which also
// reaches sandboxed apps). Without a portal on the bus the library has no other dialog of
// its own (it links no widgets), so both operations then fail with a plain description.
class PortalFileDialogs final : public FileDialogs {
public:
    // callTimeout bounds the portal's reply to the call, not the time the user takes.
    explicit PortalFileDialogs(QDBusConnection bus,
                               std::chrono::milliseconds callTimeout = std::chrono::seconds(30));

    QCoro::Task<std::optional<ChosenFile>> chooseFileToOpen(QString title = {},
                                                            QStringList allowedExtensions = {}) override;
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString title, QString suggestedName,
                                                         QByteArray bytes) override;
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString title, QString suggestedName) override;
    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override;

private:
    // Answers the chosen URIs, or nothing when the user cancelled.
    QCoro::Task<std::optional<QStringList>> ask(QString method, QString title, QVariantMap options);

    QDBusConnection m_bus;
    std::chrono::milliseconds m_callTimeout;
};

}  // namespace orbitra
