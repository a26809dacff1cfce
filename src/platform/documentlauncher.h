#pragma once

#include <QString>

namespace orbitra {

// Hands a file to the desktop, which opens it in the default application for its type.
class DocumentLauncher {
public:
    virtual ~DocumentLauncher() = default;
    // False when the desktop refused or could not be asked; what the application then does
    // is not looked at.
    virtual bool openWithDefaultApplication(const QString &path) = 0;
};

// The desktop's own (QDesktopServices, which goes through the OpenURI portal or xdg-open),
// unless setDocumentLauncher installed another; ownership stays with the caller, and nullptr
// restores the desktop's.
DocumentLauncher *documentLauncher();
void setDocumentLauncher(DocumentLauncher *launcher);

}  // namespace orbitra
