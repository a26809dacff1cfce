/*
 * Turns the raw material of a statement into checked values: file bytes into text of a known
 * encoding, and written dates and amounts into QDate and double. A date is settled in steps:
 * readStatementDate reads it in both orders without choosing, resolveDateOrder looks at all the
 * dates of a file to find the one order that fits, and dateIn then picks that reading. The value
 * readers return an empty result for what they cannot read, while the functions that know the file
 * name throw StatementError. isUtf8 serves both the encoding guess and decode, so the two agree on
 * what counts as UTF-8. No state is kept between calls.
 */
#include "money/statementreaders.h"
#include "money/statementtext.h"

#include "platform/regularfile.h"

#include <QFile>

#include <array>
#include <cmath>
#include <cstring>

namespace orbitra {

namespace {

// Lines count from 1; 0 stands for a fault of the file as a whole and leaves the line out.
QString locate(const QString &file, int line)
{
    return line > 0 ? QStringLiteral("%1, line %2").arg(file).arg(line) : file;
}

// Windows-1252's 0x80–0x9F; 0 where it defines nothing.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the loop fills the whole uninitialised string.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        // Only 0x80 to 0x9F differ from Latin-1. A byte the table leaves at 0 keeps its own value,
        // so 0x81 becomes U+0081 and decoding cannot fail.
        const char16_t high = c >= 0x80 && c < 0xA0 ? cp1252High[c - 0x80] : 0;
        *out++ = QChar(high ? high : char16_t(c));
    }
    return text;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        // These bounds hold for the second byte only, which is where overlong forms, surrogates
        // and values that are too high show up. After E0, for instance, anything below A0 would
        // spell a character that fits in two bytes.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            // Reached by a stray continuation byte (80 to BF), by C0 and C1, which could only
            // begin overlong forms, and by F5 and above.
            return false;
        }
        // The length is tested first, so that p[1] and the bytes after it are not read past the
        // end when the text stops in the middle of a character.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

bool isYear(QStringView digits) { return digits.size() == 4; }

int centuryOf(int twoDigits, bool apostrophe)
{
    // Quicken writes 2000 and later with an apostrophe; otherwise POSIX's %y pivot.
    if (apostrophe)
        return 2000 + twoDigits;
    return twoDigits <= 68 ? 2000 + twoDigits : 1900 + twoDigits;
}

// Answers 1 to 12, or 0 for a word that is no English month. Only the full name, its first three
// letters or "sept" count, in any case; "janu" does not.
int monthNamed(QStringView word)
{
    static const char *const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    static const char *const full[] = {"january", "february", "march",     "april",   "may",      "june",
                                       "july",    "august",   "september", "october", "november", "december"};
    const QString lower = word.toString().toLower();
    for (int month = 0; month < 12; ++month) {
        if (lower == QLatin1String(names[month]) || lower == QLatin1String(full[month])
            || (month == 8 && lower == QLatin1String("sept")))
            return month + 1;
    }
    return 0;
}

// An invalid QDate becomes nullopt, so an optional that holds a value holds a real date: 2024, 2,
// 31 gives nothing.
std::optional<QDate> makeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// A run of only digits or only letters from a written date. text points into the caller's string
// and must not outlive it.
struct Token {
    QStringView text;
    bool digits = false;
    bool apostropheBefore = false;
};

}  // namespace

// The text is kept as UTF-8, which message() relies on when it turns what() back into a QString.
StatementError::StatementError(const QString &file, int line, const QString &fault)
    : std::runtime_error((locate(file, line) + QStringLiteral(": ") + fault).toStdString())
{
}

QString formatName(StatementFormat format)
{
    switch (format) {
    case StatementFormat::Ofx: return QStringLiteral("OFX");
    case StatementFormat::Qfx: return QStringLiteral("QFX");
    case StatementFormat::Qif: return QStringLiteral("QIF");
    case StatementFormat::Csv: break;
    }
    return QStringLiteral("CSV");
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Windows1252: return QStringLiteral("Windows-1252");
    case TextEncoding::Latin1: return QStringLiteral("ISO-8859-1");
    case TextEncoding::Utf8: break;
    }
    return QStringLiteral("UTF-8");
}

StatementFormat detectStatementFormat(QByteArrayView bytes, const QString &fileName)
{
    QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 64 * 1024));
    // The byte order mark goes before the white space: left in place it would hide both the blanks
    // after it and the header.
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    // The cast matters: std::isspace is undefined for the negative values that bytes above 0x7F
    // have where char is signed.
    while (!head.isEmpty() && std::isspace(static_cast<unsigned char>(head.front())))
        head = head.sliced(1);
    // Upper-casing makes the tests for headers ignore case. INTU.BID, which can come well after
    // the header, is looked for as written in the whole 64 KB head.
    const QByteArray upper = head.first(std::min<qsizetype>(head.size(), 4096)).toByteArray().toUpper();
    const bool ofx = upper.startsWith("OFXHEADER") || upper.startsWith("<OFX>")
                     || (upper.startsWith("<?XML") && upper.contains("<?OFX"));
    if (ofx) {
        const bool intuit = head.toByteArray().contains("INTU.BID") || fileName.endsWith(u".qfx", Qt::CaseInsensitive);
        return intuit ? StatementFormat::Qfx : StatementFormat::Ofx;
    }
    if (upper.startsWith("!TYPE:") || upper.startsWith("!ACCOUNT") || upper.startsWith("!OPTION:"))
        return StatementFormat::Qif;
    return StatementFormat::Csv;
}

QByteArray readStatementFile(const QString &path, const QString &fileName)
{
    QFile file;
    if (const QString refused = openRegularFile(path, file); !refused.isEmpty())
        throw StatementError(fileName, 0, QStringLiteral("cannot be read: %1.").arg(refused));
    // Tested before reading, so that a huge file is refused without being loaded into memory.
    if (file.size() > maxStatementBytes)
        throw StatementError(fileName, 0,
                             QStringLiteral("is larger than %1 MB, more than a bank statement holds.")
                                 .arg(maxStatementBytes / (1024 * 1024)));
    // Read one block past the limit, in case the file grew since it was measured.
    QByteArray bytes = file.read(maxStatementBytes + 1);
    // The error is tested before the emptiness, or a read that failed at once would be reported as
    // an empty file.
    if (file.error() != QFileDevice::NoError)
        throw StatementError(fileName, 0, QStringLiteral("cannot be read: %1.").arg(file.errorString()));
    // Getting even one byte more than the limit proves the file is too large, whatever size()
    // said.
    if (bytes.size() > maxStatementBytes)
        throw StatementError(fileName, 0,
                             QStringLiteral("is larger than %1 MB, more than a bank statement holds.")
                                 .arg(maxStatementBytes / (1024 * 1024)));
    if (bytes.isEmpty())
        throw StatementError(fileName, 0, QStringLiteral("is empty."));
    if (const void *nul = std::memchr(bytes.constData(), 0, size_t(bytes.size()))) {
        const qsizetype at = static_cast<const char *>(nul) - bytes.constData();
        const int line = int(QByteArrayView(bytes).first(at).count('\n')) + 1;
        throw StatementError(fileName, line, QStringLiteral("holds binary data, not a bank statement."));
    }
    return bytes;
}

DateReading readStatementDate(QStringView text)
{
    DateReading reading;
    QStringView value = text.trimmed();
    // A time after the date ("15/01/2024 10:30", "2024-01-15T10:30:00") says nothing of the day.
    if (const qsizetype colon = value.indexOf(u':'); colon > 0) {
        // Steps back from the first colon over the hour. In "15/01/2024 10:30" the colon is at 13
        // and the cut lands at 11, leaving the date and a blank to trim; with an ISO time a T is
        // left instead, which is chopped.
        qsizetype cut = colon;
        while (cut > 0 && value[cut - 1].isDigit())
            --cut;
        value = value.first(cut).trimmed();
        if (value.endsWith(u'T'))
            value.chop(1);
    }
    if (value.isEmpty() || value.size() > 40)
        return reading;

    // A change between digits and letters also ends a token, so "15Jan2024" splits like "15 Jan
    // 2024". Separators are dropped without being compared; only the apostrophe is remembered, for
    // the number after it, because it decides the century.
    QList<Token> tokens;
    bool apostrophe = false;
    for (qsizetype i = 0; i < value.size();) {
        const QChar c = value[i];
        if (c.isLetterOrNumber()) {
            qsizetype end = i;
            const bool digits = c.isDigit();
            while (end < value.size() && value[end].isLetterOrNumber() && value[end].isDigit() == digits)
                ++end;
            tokens.append({value.sliced(i, end - i), digits, apostrophe});
            apostrophe = false;
            i = end;
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u' ' || c == u',') {
            ++i;
        } else if (c == u'\'') {
            apostrophe = true;
            ++i;
        } else {
            return reading;
        }
    }

    if (tokens.size() == 1 && tokens[0].digits && tokens[0].text.size() == 8) {
        // 20240115, as OFX writes dates.
        const QStringView t = tokens[0].text;
        // Eight digits are read year first only. "15012024" would be month 20 of the year 1501, so
        // it comes back empty and is not mistaken for 15 January.
        const std::optional<QDate> date = makeDate(t.first(4).toInt(), t.sliced(4, 2).toInt(), t.sliced(6, 2).toInt());
        reading.dayMonth = reading.monthDay = date;
        return reading;
    }
    if (tokens.size() != 3)
        return reading;

    // At most one word is allowed, and it must be a month. Numbers longer than four digits fit no
    // place in a date.
    int named = -1;
    for (int i = 0; i < 3; ++i) {
        if (!tokens[i].digits) {
            if (named >= 0 || monthNamed(tokens[i].text) == 0)
                return reading;
            named = i;
        } else if (tokens[i].text.size() > 4) {
            return reading;
        }
    }
    // Answers 0 when the token cannot be a year: three digits, or one digit without an apostrophe.
    // "'5" gives 2005 and "75" gives 1975.
    auto yearOf = [](const Token &token) -> int {
        const int value = token.text.toInt();
        if (isYear(token.text))
            return value;
        if (token.text.size() == 2 || (token.text.size() == 1 && token.apostropheBefore))
            return centuryOf(value, token.apostropheBefore);
        return 0;
    };
    if (named >= 0) {
        // 15 Jan 2024, 15-Jan-24, Jan 15, 2024: the year is last, the day the other number.
        if (named == 2 || (named != 0 && tokens[0].text.size() > 2))
            return reading;
        const int month = monthNamed(tokens[named].text);
        const Token &dayToken = named == 0 ? tokens[1] : tokens[0];
        const int year = yearOf(tokens[2]);
        if (dayToken.text.size() > 2 || year == 0)
            return reading;
        // Both orders get the same date, so a named month fits either and has no say in
        // resolveDateOrder.
        reading.dayMonth = reading.monthDay = makeDate(year, month, dayToken.text.toInt());
        return reading;
    }
    if (isYear(tokens[0].text)) {
        // 2024-01-15, 2024/01/15
        if (tokens[1].text.size() > 2 || tokens[2].text.size() > 2)
            return reading;
        reading.dayMonth = reading.monthDay =
            makeDate(tokens[0].text.toInt(), tokens[1].text.toInt(), tokens[2].text.toInt());
        return reading;
    }
    if (tokens[0].text.size() > 2 || tokens[1].text.size() > 2)
        return reading;
    const int year = yearOf(tokens[2]);
    if (year == 0)
        return reading;
    const int first = tokens[0].text.toInt();
    const int second = tokens[1].text.toInt();
    // Marks a date whose meaning depends on the order. 15/01/2024 exists only as day/month, since
    // there is no month 15; 03/04/2024 is 3 April or 4 March; 31/02/2024 exists in neither order
    // and leaves both empty.
    reading.numericOrder = true;
    reading.dayMonth = makeDate(year, second, first);
    reading.monthDay = makeDate(year, first, second);
    return reading;
}

std::optional<double> readStatementAmount(QStringView text, QChar decimalMark, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<double> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QStringView value = text.trimmed();
    // Messages quote the text as it stood before signs and currency are stripped, cut to 40
    // characters so that a runaway cell cannot flood them.
    const QString shown = value.size() > 40 ? value.first(40).toString() + u'…' : value.toString();
    if (value.isEmpty())
        return fail(QStringLiteral("there is no amount."));
    bool negative = false;
    // Brackets are the bookkeeping form of a minus: "(12.50)" gives -12.50.
    if (value.startsWith(u'(') && value.endsWith(u')')) {
        negative = true;
        value = value.sliced(1, value.size() - 2).trimmed();
    }
    // Takes one sign, in front or a minus behind, and tells whether it found one. U+2212 is the
    // typographic minus sign.
    auto takeSign = [&] {
        if (value.startsWith(u'-') || value.startsWith(u'+') || value.startsWith(u'\u2212')) {
            if (value.front() != u'+')
                negative = !negative;
            value = value.sliced(1).trimmed();
            return true;
        }
        if (value.endsWith(u'-')) {
            negative = !negative;
            value.chop(1);
            value = value.trimmed();
            return true;
        }
        return false;
    };
    const bool signedBefore = takeSign();
    for (const QChar currency : {u'£', u'$', u'€'}) {
        if (value.startsWith(currency)) {
            value = value.sliced(1).trimmed();
            break;
        }
    }
    // A sign may also follow the currency, as in "£-5.00". It is looked for only if none was found
    // before, so "-£-5.00" keeps its second minus and fails as not a number.
    if (!signedBefore)
        takeSign();
    if (value.isEmpty())
        return fail(QStringLiteral("the amount %1 is not a number.").arg(shown));

    const QChar thousands = decimalMark == u',' ? u'.' : u',';
    // The last decimal mark splits the number. An earlier one stays in whole, where it is neither
    // a digit nor the thousands separator, so "1.2.3" is refused.
    qsizetype point = value.lastIndexOf(decimalMark);
    const QStringView whole = point < 0 ? value : value.first(point);
    const QStringView fraction = point < 0 ? QStringView() : value.sliced(point + 1);
    if (point >= 0 && fraction.isEmpty())
        return fail(QStringLiteral("the amount %1 is not a number.").arg(shown));
    qint64 units = 0;
    int digits = 0;
    int group = -1;  // digits since the last thousands separator; -1 before the first one
    for (const QChar c : whole) {
        if (c == thousands) {
            // A separator needs a non-zero digit before it and exactly three digits since the one
            // before. With the check after the loop this refuses "12,50" under a decimal point,
            // where dropping the comma would make it 1250.
            if ((group < 0 && digits == 0) || (group >= 0 && group != 3) || digits == 0)
                return fail(QStringLiteral("the amount %1 is not a number.").arg(shown));
            group = 0;
            continue;
        }
        // isDigit also accepts the digits of other scripts, for which subtracting '0' below would
        // not give their value.
        if (!c.isDigit() || c.unicode() > 0x7F)
            return fail(QStringLiteral("the amount %1 is not a number.").arg(shown));
        if (group >= 0)
            ++group;
        // Leading zeros do not count towards the limit, zeros after the first other digit do: 007
        // has one digit, 100 has three.
        if (units > 0 || c != u'0')
            ++digits;
        // Twelve digits keep the cents below 10^14, which fits qint64 and which a double still
        // holds exactly.
        if (digits > 12)
            return fail(QStringLiteral("the amount %1 is out of range.").arg(shown));
        units = units * 10 + (c.unicode() - '0');
    }
    if (group >= 0 && group != 3)
        return fail(QStringLiteral("the amount %1 is not a number.").arg(shown));
    if (whole.isEmpty() && fraction.isEmpty())
        return fail(QStringLiteral("the amount %1 is not a number.").arg(shown));
    if (fraction.size() > 2) {
        // Checked before complaining about the length, so that "12.5x0" is called not a number and
        // only real digits get the message about decimals.
        for (const QChar c : fraction) {
            if (!c.isDigit() || c.unicode() > 0x7F)
                return fail(QStringLiteral("the amount %1 is not a number.").arg(shown));
        }
        return fail(QStringLiteral("the amount %1 has more than two decimals.").arg(shown));
    }
    qint64 cents = units * 100;
    // The first decimal counts ten cents, the second one: "12.5" gives 1200 + 50 = 1250, and
    // "12.05" gives 1200 + 0 + 5 = 1205.
    int scale = 10;
    for (const QChar c : fraction) {
        if (!c.isDigit() || c.unicode() > 0x7F)
            return fail(QStringLiteral("the amount %1 is not a number.").arg(shown));
        cents += (c.unicode() - '0') * scale;
        scale /= 10;
    }
    const double amount = double(cents) / 100.0;
    // Adding up whole cents leaves a single rounding, in the division above. The test for zero
    // keeps "-0.00" from becoming a negative zero.
    return negative && cents != 0 ? -amount : amount;
}

namespace statementtext {

EncodingGuess guessEncoding(QByteArrayView bytes)
{
    // UTF-8 comes first because text in another encoding seldom passes its rules, while
    // Windows-1252 would take almost any bytes. Plain ASCII passes as well.
    if (isUtf8(bytes))
        return {TextEncoding::Utf8, true};
    bool undefined1252 = false;
    bool utf8Sequence = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80 && c < 0xA0 && cp1252High[c - 0x80] == 0)
            undefined1252 = true;
        // A well-formed two-byte UTF-8 letter (é is C3 A9) among bytes that are not UTF-8:
        // a file put together from two encodings, which no choice of ours reads right.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < bytes.size()
            && (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80)
            utf8Sequence = true;
    }
    // Latin-1 gives every byte a character, so it is the fallback, but the guess is marked unsure.
    if (undefined1252)
        return {TextEncoding::Latin1, false};
    return {TextEncoding::Windows1252, !utf8Sequence};
}

bool decode(QByteArrayView bytes, TextEncoding encoding, QString &text)
{
    switch (encoding) {
    case TextEncoding::Windows1252:
        text = fromWindows1252(bytes);
        return true;
    case TextEncoding::Latin1:
        text = QString::fromLatin1(bytes);
        return true;
    case TextEncoding::Utf8:
        break;
    }
    // fromUtf8 would put replacement characters in place of bad bytes without a word, so they are
    // refused first; text is then left as it was.
    if (!isUtf8(bytes))
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

DateOrder resolveDateOrder(const QList<DatedValue> &dates, DateOrder given, const QString &fileName)
{
    // A date that exists in neither order is reported first, since no choice of order by the
    // caller could mend it.
    for (const DatedValue &date : dates) {
        if (!date.reading.dayMonth && !date.reading.monthDay)
            throw StatementError(fileName, date.line,
                                 QStringLiteral("%1 is not a date that exists.").arg(date.text.left(40)));
    }
    // Answers the first date that does not exist in the given order, or null when all fit; the
    // pointer leads into dates.
    auto firstMisfit = [&](DateOrder order) -> const DatedValue * {
        for (const DatedValue &date : dates) {
            if (!(order == DateOrder::DayMonth ? date.reading.dayMonth : date.reading.monthDay))
                return &date;
        }
        return nullptr;
    };
    if (given != DateOrder::Unknown) {
        if (const DatedValue *misfit = firstMisfit(given))
            throw StatementError(fileName, misfit->line,
                                 QStringLiteral("the date %1 does not exist as %2.")
                                     .arg(misfit->text.left(40),
                                          given == DateOrder::DayMonth ? QStringLiteral("day/month/year")
                                                                       : QStringLiteral("month/day/year")));
        return given;
    }
    // A single date can settle the file: with 03/04/2024 and 15/04/2024 the second has no
    // month/day reading, so both are read as day/month.
    const DatedValue *dayMonth = firstMisfit(DateOrder::DayMonth);
    const DatedValue *monthDay = firstMisfit(DateOrder::MonthDay);
    if (!dayMonth && !monthDay) {
        // With only year-first or named-month dates, or none at all, the two readings agree and
        // there is nothing to ask.
        const bool anyNumeric =
            std::any_of(dates.begin(), dates.end(), [](const DatedValue &date) { return date.reading.numericOrder; });
        if (anyNumeric)
            throw DateOrderUnknown();
        return DateOrder::DayMonth;
    }
    if (!dayMonth)
        return DateOrder::DayMonth;
    if (!monthDay)
        return DateOrder::MonthDay;
    // Each order has a date it cannot read: name the one that came second.
    const DatedValue *later = dayMonth->line > monthDay->line ? dayMonth : monthDay;
    const DatedValue *earlier = later == dayMonth ? monthDay : dayMonth;
    throw StatementError(fileName, later->line,
                         QStringLiteral("the date %1 cannot be read in the same order as %2 on line %3.")
                             .arg(later->text.left(40), earlier->text.left(40))
                             .arg(earlier->line));
}

QDate dateIn(const DateReading &reading, DateOrder order)
{
    // Unknown is treated as day/month. A reading that is missing gives an invalid QDate and no
    // exception, so the order should come from resolveDateOrder.
    const std::optional<QDate> &date = order == DateOrder::MonthDay ? reading.monthDay : reading.dayMonth;
    return date.value_or(QDate());
}

}  // namespace statementtext

}  // namespace orbitra
