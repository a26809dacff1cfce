#pragma once

#include "platform/atomicfile.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QIODevice>
#include <QMap>
#include <QString>

#include <stdexcept>
#include <variant>

namespace orbitra {

// open() could not read the stored values for a reason other than their content (no access,
// a link to something that is not there, not a file, a newer format). Nothing was moved or
// written; the store must not be used.
class PreferenceReadError : public std::runtime_error {
public:
    PreferenceReadError(const QString &path, const QString &reason)
        : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()), m_path(path), m_reason(reason)
    {
    }
    QString path() const { return m_path; }
    QString reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};


// The values of the preference file: flags, and texts as their UTF-8 bytes.
using PreferenceValues = QMap<QString, std::variant<bool, QByteArray>>;

// The file holds a first line naming the format and its version, then one line of JSON
// giving each key its flag or the length in bytes of its text, then the texts' UTF-8 bytes
// back to back in that order: large texts are stored as they are, neither escaped nor
// converted. The older form, one JSON object of flags and texts, is read too.
//
// Answers why the content cannot be read (it is damaged), or an empty text with the values
// put in values. All of it is checked: the first line, the header, lengths that add up to
// exactly the bytes that follow it, and texts that are UTF-8. A file of a newer format, or a
// device that fails to read, throws PreferenceReadError naming path: those are not damage.
// When offsets is given it receives where each text starts in the file. Each text read has at
// least readAheadBytes of capacity() to spare after it.
constexpr qsizetype readAheadBytes = 64;
QString readPreferenceFile(QIODevice &device, const QString &path, PreferenceValues &values,
                           QMap<QString, qint64> *offsets = nullptr);

// The bytes of the file for these values, as parts to write one after the other; answers
// why they cannot be encoded, or an empty text.
QString encodePreferenceFile(const PreferenceValues &values, QByteArrayList &parts);
// The same for texts that may be ranges of the file being replaced, copied as they are.
using PreferenceParts = QMap<QString, std::variant<bool, WritePart>>;
QString encodePreferenceFile(const PreferenceParts &values, QList<WritePart> &parts);

}  // namespace orbitra
