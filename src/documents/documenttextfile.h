#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

namespace orbitra {

// The file of the document text index: {"format": "orbitra-document-text 1", "documents":
// [{"id", "path", "text", "scanPages"?}, ...]}. Only derived data: whatever cannot be read is
// read again from the PDFs. "scanPages" marks text read from a scan (0: read, nothing found),
// so that a scan is not read again at every start.

struct DocumentTextEntry {
    QString path;     // the file the text was read from
    QString text;     // white space collapsed
    QString lowered;  // text.toLower(), for matching
    // Pages of a scan on which words were found; none when the text is a PDF's own.
    std::optional<int> scanPages{};

    friend bool operator==(const DocumentTextEntry &, const DocumentTextEntry &) = default;
};

// Texts by document id.
using DocumentTexts = QHash<QString, DocumentTextEntry>;

// Longest text kept per document, so that a huge scan cannot make the index itself huge.
inline constexpr qsizetype documentTextLimit = 200'000;

// White space collapsed, cut to documentTextLimit.
QString collapsedDocumentText(const QString &text);

// The texts an index file's bytes hold; none when they are not an index of this format.
std::optional<DocumentTexts> parseDocumentTextIndex(QByteArrayView bytes);
// The texts of the index file at path, read the way every file from outside is (a FIFO,
// device or folder at the path is refused, never waited on); none when it is missing,
// unreadable or damaged. Blocking like any read: call it off the UI thread.
std::optional<DocumentTexts> readDocumentTextIndex(const QString &path);
// The bytes of an index file holding texts.
QByteArray encodeDocumentTextIndex(const DocumentTexts &texts);

}  // namespace orbitra
