#pragma once

#include "platform/filedialogs.h"

#include <QDBusConnection>

#include <chrono>

namespace orbitra {

// The XDG desktop portal's FileChooser, which the big Linux desktops serve (and which also
// reaches sandboxed apps). Without a portal on the bus, or when it fails, ask() throws
// FileDialogUnavailable, and the host falls back to Qt's own dialog (quickfiledialogs.h).
class PortalFileDialogs final : public UriFileDialogs {
public:
    // callTimeout bounds the portal's reply to the call, not the time the user takes.
    explicit PortalFileDialogs(QDBusConnection bus,
                               std::chrono::milliseconds callTimeout = std::chrono::seconds(30));

    QCoro::Task<std::optional<QStringList>> ask(FileDialogQuestion question) override;

private:
    QCoro::Task<std::optional<QStringList>> call(QString method, QString title, QVariantMap options);

    QDBusConnection m_bus;
    std::chrono::milliseconds m_callTimeout;
};

}  // namespace orbitra
