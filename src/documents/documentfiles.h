#pragma once

#include "core/datetime.h"
#include "core/records.h"

#include <QString>

namespace orbitra {

// What the screens show about a document's file. Each call looks at the disk again, so a file
// changed outside Orbitra shows as it is now; none of them ever fails.

// "PDF" for C:\a\scan.final.pdf; "" when the last path component has no "." or ends in one.
QString documentExtension(const QString &path);
// The source's extension as a vault file name takes it: from the last "." of the last path
// component, dot and case kept; "" when there is no ".".
QString documentFileSuffix(const QString &path);
bool documentIsImage(const QString &path);  // png, jpg, jpeg, gif, webp, bmp in any case
// "%PDF-" within the first 1024 bytes; false for anything that cannot be read.
bool documentLooksLikePdf(const QString &path);
bool documentFileExists(const QString &path);
// "512 B", "12.5 KB", "1.0 MB", "2.1 GB"; "File missing" or "Size unavailable".
QString formatDocumentSize(const QString &path);
// Both of the above from one look at the disk, for screens that show both.
struct DocumentFileState {
    bool exists = false;
    bool regular = false;  // a regular file, the only kind that is ever read for a preview
    QString sizeText;
};
DocumentFileState documentFileState(const QString &path);
QString formatDocumentSizeBytes(qint64 bytes);
// "No expiry date", "Expires today", "Expires tomorrow", "Expires in 12d", "Expired 3d ago".
QString documentExpiryText(const OrbitraDocument &document, const DateTime &now);
// path with its folder's links and ".." resolved, when it names an entry directly inside
// folder (resolved too); empty otherwise. Every removal in the vault is checked against it,
// so that a stored path never sends one anywhere else.
QString entryDirectlyIn(const QString &folder, const QString &path);
// A Material icon name by the kind of file.
QString documentIconFor(const QString &path);

}  // namespace orbitra
