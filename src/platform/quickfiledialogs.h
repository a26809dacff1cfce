#pragma once

#include "platform/filedialogs.h"

#include <functional>

class QQuickWindow;

namespace orbitra {

// Qt's own file dialog (QtQuick.Dialogs), for desktops with no file-chooser portal (i3,
// Openbox, a bare session). Qt picks the desktop's native dialog where its platform theme has
// one, and otherwise draws its own inside the window that window() answers.
class QuickFileDialogs final : public UriFileDialogs {
public:
    explicit QuickFileDialogs(std::function<QQuickWindow *()> window);

    QCoro::Task<std::optional<QStringList>> ask(FileDialogQuestion question) override;

private:
    std::function<QQuickWindow *()> m_window;
};

}  // namespace orbitra
