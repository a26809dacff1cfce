#include "platform/documentlauncher.h"

#include <QDesktopServices>
#include <QUrl>

namespace orbitra {

namespace {

class DesktopLauncher final : public DocumentLauncher {
public:
    bool openWithDefaultApplication(const QString &path) override
    {
        // A file URL, so that a name with "#", "?" or spaces is never read as a URL's parts.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

DocumentLauncher *installed = nullptr;

}  // namespace

DocumentLauncher *documentLauncher()
{
    static DesktopLauncher desktop;
    return installed ? installed : &desktop;
}

void setDocumentLauncher(DocumentLauncher *launcher)
{
    installed = launcher;
}

}  // namespace orbitra
