#pragma once

#include <QString>

namespace orbitra {

// The desktop's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents), as an absolute path
// with "/" separators; empty when the desktop reports none that is absolute.
QString documentsFolder();

}  // namespace orbitra
