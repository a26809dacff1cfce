#pragma once

#include <QByteArrayList>
#include <QString>

namespace orbitra {

// Writes the parts, one after another, to path through a temporary file that replaces it only
// once everything is on disk, then syncs the folder so that the rename itself is durable. The
// folder must exist. Answers why the bytes could not be written, or an empty text; on failure
// the old file, if any, is left as it was.
QString writeFileAtomically(const QString &path, const QByteArrayList &parts);

// Makes a rename or removal in the folder durable. Some file systems refuse to sync a
// folder; files' own data is on disk by then, so that refusal is ignored.
void syncFolder(const QString &folder);

}  // namespace orbitra
