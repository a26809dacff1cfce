#pragma once

#include "core/records.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orbitra {

class FileDialogs;
class OrbitraStore;

// What the add buttons do before the editor opens: the user picks one file of any type and it
// is imported under the name the picker reports. Nothing when the user cancels, the choice has
// no path, or the save fails; a file that cannot be copied in, or no dialog that can be shown,
// throws DocumentFileError saying why, for the screen to show.
QCoro::Task<std::optional<OrbitraDocument>> chooseAndImportDocument(OrbitraStore *store, FileDialogs *dialogs);

// "Relink file": the user picks the file the record should hold from now on. A cancelled or
// failed relink changes nothing; a refused file throws as above.
QCoro::Task<> chooseAndRelinkDocument(OrbitraStore *store, FileDialogs *dialogs, QString id);

}  // namespace orbitra
