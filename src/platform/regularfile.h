#pragma once

#include <QFile>
#include <QString>

namespace orbitra {

// Opens a file that outside input names (a document the user picked, a vault file, the text
// index) for reading, so that nothing put at that path can block the reader: what is not a
// regular file (a FIFO, a device, a folder, a socket) is refused before it is opened, the
// open itself never waits, and the file opened is checked again in case it was swapped.

// The open descriptor (reads then block as for any file), or -1 with why in reason: "the
// file was not found", "it is a folder", "it is not a regular file", or the system's text
// ("Permission denied").
int openRegularFile(const QString &path, QString *reason);

// The same into file, which owns the descriptor; answers why it failed, or an empty text.
QString openRegularFile(const QString &path, QFile &file);

}  // namespace orbitra
