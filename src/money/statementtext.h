#pragma once

#include "money/statementreaders.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// What the statement readers share and nothing else uses.
namespace orbitra::statementtext {

// How the bytes are most likely written, and whether another encoding could be meant.
struct EncodingGuess {
    TextEncoding encoding = TextEncoding::Utf8;
    bool sure = true;
};
EncodingGuess guessEncoding(QByteArrayView bytes);
// Answers false when bytes are not valid in encoding (only UTF-8 can fail).
bool decode(QByteArrayView bytes, TextEncoding encoding, QString &text);

// One date of a file as read in both orders, with where it came from.
struct DatedValue {
    DateReading reading;
    QString text;
    int line = 0;
};
// The order that fits every date: given, or found. Throws StatementError on a date that fits
// the order in no way, DateOrderUnknown when both fit every date and none was given.
DateOrder resolveDateOrder(const QList<DatedValue> &dates, DateOrder given, const QString &fileName);
// The date of value in order (resolveDateOrder has checked it exists).
QDate dateIn(const DateReading &reading, DateOrder order);

// Throws StatementCancelled once cancel is set.
inline void checkCancel(StatementCancel cancel)
{
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw StatementCancelled();
}

}  // namespace orbitra::statementtext
