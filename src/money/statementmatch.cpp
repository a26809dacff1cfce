#include "money/statementmatch.h"

#include "core/categories.h"
#include "core/format.h"
#include "core/jsonform.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QSet>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace orbitra {

namespace {

const char payeesMember[] = "statementPayees";

qint64 centsOf(double amount)
{
    return std::isfinite(amount) ? std::llround(std::abs(amount) * 100) : 0;
}

QString firstWord(const QString &key)
{
    const qsizetype space = key.indexOf(QLatin1Char(' '));
    return space < 0 ? key : key.left(space);
}

QString dayText(const QDate &day)
{
    return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(day, QStringLiteral("d MMM yyyy"));
}

using Bucket = std::vector<std::pair<qint64, qsizetype>>;

// The amounts of the household's bills (or income sources) under one payee word, sorted, so
// that those within a line's tolerance are found by two binary searches.
struct AmountIndex {
    std::unordered_map<QString, Bucket> byWord;

    void add(const QString &word, double amount, qsizetype index) { byWord[word].push_back({centsOf(amount), index}); }
    void sort()
    {
        for (auto &[word, entries] : byWord)
            std::sort(entries.begin(), entries.end());
    }
    const Bucket *find(QStringView word) const
    {
        const auto found = byWord.find(QString::fromRawData(word.data(), word.size()));
        return found == byWord.end() ? nullptr : &found->second;
    }
    // Every index under the word whose amount could match the line's.
    template <typename Visit>
    static void near(const Bucket &entries, qint64 cents, Visit visit)
    {
        const double amount = double(cents) / 100;
        const qint64 low = centsOf(std::min(amount - matchFloor, amount / (1 + matchShare))) - 1;
        const qint64 high = centsOf(std::max(amount + matchFloor, amount / (1 - matchShare))) + 1;
        auto at = std::lower_bound(entries.begin(), entries.end(), std::pair<qint64, qsizetype>{std::max<qint64>(low, 0), 0});
        for (; at != entries.end() && at->first <= high; ++at)
            visit(at->second);
    }
};

// One payee key, made once however many names, records and lines share it, with what the
// lines under it look up: a household repeats a few hundred names over thousands of
// records, and a statement a few payees over thousands of lines.
struct Key {
    QString text;
    QString firstWord;
    QByteArray utf8;  // for content ids, made on first use
    bool looked = false;
    // The buckets under each distinct word of the key, in the key's order.
    std::vector<const Bucket *> billWords;
    std::vector<const Bucket *> incomeWords;
    QString learntBill;
    QString learntIncome;
    const QString *learntCategory = nullptr;
};

struct Name {
    int key;
    std::optional<QString> category;  // by the category rules, asked on first use
};

// A record already in the household that a line may repeat: what the duplicate test needs.
struct Existing {
    qint64 day;
    const QString *name;
    int key;  // -1 until first compared: most records never are
    bool imported;  // from another account: the same only for a line the bank gave no id
    bool used = false;
    qsizetype next = -1;  // the next record of the same amount
};

bool withinDays(qint64 a, qint64 b, int days)
{
    // An invalid date's day is far from every other; valid days' differences cannot overflow.
    const qint64 invalid = QDate().toJulianDay();
    return a != invalid && b != invalid && std::abs(a - b) <= days;
}

// A bill's or income's schedule as the import moves it: each line it matches takes its
// current cycle and moves it on, so three monthly payments in one statement pay three cycles.
struct Schedule {
    DateTime due;
    QString recurrence;
    bool open = true;  // a one-off bill paid, or an income retired, takes no more lines
};

struct Matcher {
    const StoreData &data;
    const QString account;
    LearntPayees learnt;

    // Deques: a reference to one stays good while others are added.
    std::deque<Key> keys;
    std::deque<Name> names;
    QHash<QString, int> keyOf;
    QHash<QString, int> nameOf;

    AmountIndex bills;
    AmountIndex incomes;
    std::vector<Schedule> billSchedules;
    std::vector<Schedule> incomeSchedules;
    std::vector<int> billKeys;
    std::vector<int> incomeKeys;
    // The origins already imported on this account, and those seen so far in this file.
    QSet<QString> origins;
    // Records without an origin on this account, for the test by amount, date and name:
    // those of one amount in pence (signed) are chained in the order they were remembered.
    std::vector<Existing> existing;
    struct Chain {
        qsizetype first = -1;
        qsizetype last = -1;
    };
    QHash<qint64, Chain> amountChain;
    // similarPayees by the two keys' numbers, record's first.
    std::unordered_map<quint64, bool> similarity;
    // The category rules' answer per memo, asked once per distinct text.
    QHash<QString, QString> categoryOfMemo;

    int keyFor(const QString &text)
    {
        auto found = keyOf.constFind(text);
        if (found == keyOf.cend()) {
            found = keyOf.insert(text, int(keys.size()));
            Key &key = keys.emplace_back();
            key.text = text;
            key.firstWord = firstWord(text);
        }
        return *found;
    }

    int name(const QString &text)
    {
        auto found = nameOf.constFind(text);
        if (found == nameOf.cend()) {
            const int key = keyFor(payeeKey(text));
            found = nameOf.insert(text, int(names.size()));
            names.push_back({key, std::nullopt});
        }
        return *found;
    }

    int keyOfName(const QString &text) { return names[size_t(name(text))].key; }

    bool similar(int recordKey, int lineKey)
    {
        const auto [at, fresh] = similarity.try_emplace((quint64(quint32(recordKey)) << 32) | quint32(lineKey), false);
        if (fresh)
            at->second = similarPayees(keys[size_t(recordKey)].text, keys[size_t(lineKey)].text);
        return at->second;
    }

    // What a line under the key looks up, found once per key.
    Key &looked(int key)
    {
        Key &k = keys[size_t(key)];
        if (k.looked)
            return k;
        k.looked = true;
        // Under each word of the line's payee: a bill named "Council tax" is paid by
        // "LBH COUNCIL TAX". A learnt payee is filed under the first word of its own key,
        // which is the line's.
        const QStringView all(k.text);
        std::vector<QStringView> seen;
        for (qsizetype start = 0; start < all.size();) {
            qsizetype end = all.indexOf(QLatin1Char(' '), start);
            if (end < 0)
                end = all.size();
            const QStringView word = all.mid(start, end - start);
            start = end + 1;
            if (std::find(seen.begin(), seen.end(), word) != seen.end())
                continue;
            seen.push_back(word);
            if (const Bucket *bucket = bills.find(word))
                k.billWords.push_back(bucket);
            if (const Bucket *bucket = incomes.find(word))
                k.incomeWords.push_back(bucket);
        }
        k.learntBill = learnt.bills.value(k.text);
        k.learntIncome = learnt.incomes.value(k.text);
        if (const auto category = learnt.categories.constFind(k.text); category != learnt.categories.cend())
            k.learntCategory = &*category;
        return k;
    }

    const QString &inferred(int nameIndex, const QString &text)
    {
        std::optional<QString> &category = names[size_t(nameIndex)].category;
        if (!category)
            category = inferCategoryFromName(text);
        return *category;
    }

    const QString &inferredMemo(const QString &text)
    {
        auto found = categoryOfMemo.constFind(text);
        if (found == categoryOfMemo.cend())
            found = categoryOfMemo.insert(text, inferCategoryFromName(text));
        return *found;
    }

    Matcher(const StoreData &d, const QString &a) : data(d), account(a), learnt(learntPayees(d))
    {
        qsizetype records = data.expenses.size();
        for (const Bill &bill : data.bills)
            records += bill.paymentHistory.size();
        for (const IncomeSource &source : data.incomeSources)
            records += source.receipts.size();
        existing.reserve(size_t(records));
        amountChain.reserve(records);
        billKeys.reserve(size_t(data.bills.size()));
        billSchedules.reserve(size_t(data.bills.size()));
        for (qsizetype i = 0; i < data.bills.size(); ++i) {
            const Bill &bill = data.bills[i];
            const int key = keyOfName(bill.name);
            billKeys.push_back(key);
            if (!keys[size_t(key)].text.isEmpty())
                bills.add(keys[size_t(key)].firstWord, bill.amount, i);
            billSchedules.push_back({bill.dueDate, bill.recurrence, !bill.paid});
            for (const BillPayment &payment : bill.paymentHistory)
                remember(payment.origin, payment.amount, payment.paidAt, bill.name, key, false);
        }
        incomeKeys.reserve(size_t(data.incomeSources.size()));
        incomeSchedules.reserve(size_t(data.incomeSources.size()));
        for (qsizetype i = 0; i < data.incomeSources.size(); ++i) {
            const IncomeSource &source = data.incomeSources[i];
            const int key = keyOfName(source.name);
            incomeKeys.push_back(key);
            if (source.active && !keys[size_t(key)].text.isEmpty())
                incomes.add(keys[size_t(key)].firstWord, source.amount, i);
            incomeSchedules.push_back({source.nextDate, source.recurrence, source.active});
            for (const IncomeReceipt &receipt : source.receipts)
                remember(receipt.origin, receipt.amount, receipt.receivedAt, source.name, key, true);
        }
        for (const DailyExpense &expense : data.expenses)
            remember(expense.origin, expense.amount, expense.date, expense.description, -1, false);
        // A learnt payee reaches its bill or income through the same index, under its own word.
        const auto teach = [](const QHash<QString, QString> &lessons, const auto &records, AmountIndex &index) {
            if (lessons.isEmpty())
                return;
            QHash<QString, qsizetype> at;  // the last record of each id, as a later one wins
            for (qsizetype i = 0; i < records.size(); ++i)
                at.insert(records[i].id, i);
            for (auto it = lessons.cbegin(); it != lessons.cend(); ++it)
                if (const auto found = at.constFind(it.value()); found != at.cend() && !it.key().isEmpty())
                    index.add(firstWord(it.key()), records[*found].amount, *found);
        };
        teach(learnt.bills, data.bills, bills);
        teach(learnt.incomes, data.incomeSources, incomes);
        bills.sort();
        incomes.sort();
    }

    // Credits and debits are told apart by the sign of the amount in pence.
    void remember(const ImportOrigin &origin, double amount, const DateTime &date, const QString &name, int key,
                  bool credit)
    {
        // A record the bank already named on this account is that transaction, and no other.
        if (!origin.id.isEmpty() && origin.account == account) {
            origins.insert(origin.id);
            return;
        }
        const qsizetype at = qsizetype(existing.size());
        existing.push_back({date.date().toJulianDay(), &name, key, !origin.id.isEmpty()});
        Chain &chain = amountChain[centsOf(amount) * (credit ? 1 : -1)];
        if (chain.first < 0)
            chain.first = at;
        else
            existing[size_t(chain.last)].next = at;
        chain.last = at;
    }

    // Takes the line's origin as seen, in the same look-up as asking whether it was.
    std::optional<QString> duplicate(const StatementLine &line, int key, const QString &originId)
    {
        const qsizetype before = origins.size();
        origins.insert(originId);
        if (origins.size() == before)
            return QStringLiteral("Duplicate of a transaction already imported");
        const qint64 cents = centsOf(line.amount) * (line.amount > 0 ? 1 : -1);
        const auto chain = amountChain.constFind(cents);
        if (chain == amountChain.cend())
            return std::nullopt;
        const qint64 day = line.date.toJulianDay();
        for (qsizetype at = chain->first; at >= 0; at = existing[size_t(at)].next) {
            Existing &record = existing[size_t(at)];
            if (record.used || (record.imported && !line.transactionId.isEmpty()) || !withinDays(record.day, day, duplicateDays))
                continue;
            if (record.key < 0)
                record.key = keyOfName(*record.name);
            if (!similar(record.key, key))
                continue;
            record.used = true;  // one record answers for one line only
            return QStringLiteral("Duplicate of %1 on %2").arg(*record.name, dayText(QDate::fromJulianDay(record.day)));
        }
        return std::nullopt;
    }

    // The record under the line's payee whose amount and current cycle fit best: nearest
    // date, and of those the first met under the key's words in order, by amount.
    template <typename Records>
    std::optional<qsizetype> scheduled(const std::vector<const Bucket *> &words, std::vector<Schedule> &schedules,
                                       const std::vector<int> &recordKeys, const Records &records,
                                       const StatementLine &line, int key, const QString &learntId)
    {
        std::optional<qsizetype> best;
        int bestDays = matchDays + 1;
        const double amount = std::abs(line.amount);
        const auto consider = [&](qsizetype i) {
            const Schedule &schedule = schedules[size_t(i)];
            const auto &record = records[i];
            if (!schedule.open || !amountMatches(record.amount, amount))
                return;
            if (record.id != learntId && !similar(recordKeys[size_t(i)], key))
                return;
            const int days = int(std::abs(schedule.due.date().daysTo(line.date)));
            if (days < bestDays) {
                best = i;
                bestDays = days;
            }
        };
        const qint64 cents = centsOf(line.amount);
        for (const Bucket *bucket : words)
            AmountIndex::near(*bucket, cents, consider);
        return best;
    }

    // Fills in `out`, a line of the result, in place.
    void match(MatchedLine &out, const StatementLine &line, const QString &originId, int nameIndex)
    {
        out.line = line;
        out.originId = originId;
        if (!line.date.isValid())
            out.problem = QStringLiteral("No date");
        else if (centsOf(line.amount) == 0)
            out.problem = QStringLiteral("Amount is £0.00");
        else if (std::all_of(line.name.cbegin(), line.name.cend(), [](QChar c) { return c.isSpace(); }))
            out.problem = QStringLiteral("No name");
        if (out.flagged())
            return;  // Skip until the person fixes it
        const int key = names[size_t(nameIndex)].key;
        if (const std::optional<QString> of = duplicate(line, key, originId)) {
            out.duplicateOf = *of;
            return;
        }
        const Key &k = looked(key);
        if (line.amount < 0) {
            if (const auto at = scheduled(k.billWords, billSchedules, billKeys, data.bills, line, key, k.learntBill)) {
                Schedule &schedule = billSchedules[size_t(*at)];
                out.fate = LineFate::PaysBill;
                out.recordId = data.bills[*at].id;
                if (schedule.recurrence == QLatin1String("none"))
                    schedule.open = false;
                else
                    schedule.due = advanceRecurringDate(schedule.due, schedule.recurrence);
                return;
            }
            out.fate = LineFate::NewExpense;
            if (k.learntCategory) {
                out.category = *k.learntCategory;
                out.categoryLearnt = true;
            } else {
                const QString &byName = inferred(nameIndex, line.name);
                out.category = byName == QLatin1String("Other") && !line.memo.isEmpty() ? inferredMemo(line.memo) : byName;
            }
            return;
        }
        if (const auto at = scheduled(k.incomeWords, incomeSchedules, incomeKeys, data.incomeSources, line, key, k.learntIncome)) {
            Schedule &schedule = incomeSchedules[size_t(*at)];
            out.fate = LineFate::Income;
            out.recordId = data.incomeSources[*at].id;
            if (schedule.recurrence == QLatin1String("none"))
                schedule.open = false;
            else
                schedule.due = advanceRecurringDate(schedule.due, schedule.recurrence);
            return;
        }
        out.fate = LineFate::OneOffIncome;
        return;
    }
};

}  // namespace

QString lineCategory(const StatementLine &line)
{
    const QString byName = inferCategoryFromName(line.name);
    return byName == QLatin1String("Other") && !line.memo.isEmpty() ? inferCategoryFromName(line.memo) : byName;
}

bool amountMatches(double expected, double actual)
{
    const double tolerance = std::max(std::abs(expected) * matchShare, matchFloor);
    return std::abs(std::abs(expected) - std::abs(actual)) <= tolerance + 1e-9;
}

QString payeeKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    bool space = false;
    for (const QChar c : name) {
        if (c.isLetter()) {
            if (space && !key.isEmpty())
                key += QLatin1Char(' ');
            space = false;
            key += c.toLower();
        } else if (c == QLatin1Char('\'') || c == u'\u2019') {
            continue;  // "Sainsbury's" is "sainsburys"
        } else {
            space = true;  // digits, store numbers, punctuation and spaces all part words
        }
    }
    return key;
}

bool similarPayees(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QString &shorter = a.size() < b.size() ? a : b;
    const QString &longer = a.size() < b.size() ? b : a;
    // The shorter as whole words inside the longer: "council tax" in "lbh council tax dd".
    for (qsizetype at = longer.indexOf(shorter); at >= 0; at = longer.indexOf(shorter, at + 1)) {
        const qsizetype end = at + shorter.size();
        if ((at == 0 || longer[at - 1] == QLatin1Char(' ')) && (end == longer.size() || longer[end] == QLatin1Char(' ')))
            return true;
    }
    const qsizetype aWord = a.indexOf(QLatin1Char(' '));
    const qsizetype bWord = b.indexOf(QLatin1Char(' '));
    const QStringView first = QStringView(a).left(aWord < 0 ? a.size() : aWord);
    return first.size() >= 3 && first == QStringView(b).left(bWord < 0 ? b.size() : bWord);
}

LearntPayees learntPayees(const StoreData &data)
{
    LearntPayees payees;
    if (!data.extra.is_object())
        return payees;
    const auto found = data.extra.find(payeesMember);
    if (found == data.extra.end() || !found->is_object())
        return payees;
    // A member this version cannot read is left as it is and taught nothing.
    const auto read = [&](const char *name, QHash<QString, QString> &into) {
        const auto list = found->find(name);
        if (list == found->end() || !list->is_object())
            return;
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it.value().is_string())
                into.insert(fromStd(it.key()), fromStd(it.value().get<std::string>()));
    };
    read("categories", payees.categories);
    read("bills", payees.bills);
    read("incomes", payees.incomes);
    return payees;
}

void setLearntPayees(StoreData &data, const LearntPayees &payees)
{
    if (payees.isEmpty()) {
        if (data.extra.is_object())
            data.extra.erase(payeesMember);
        if (data.extra.is_object() && data.extra.empty())
            data.extra = Json();
        return;
    }
    // Sorted by key, so that the same lessons are always the same text.
    const auto object = [](const QHash<QString, QString> &map) {
        QStringList keys = map.keys();
        keys.sort();
        Json out = Json::object();
        for (const QString &key : keys)
            out[toStd(key)] = toStd(map.value(key));
        return out;
    };
    if (!data.extra.is_object())
        data.extra = Json::object();
    data.extra[payeesMember] = Json{{"categories", object(payees.categories)},
                                    {"bills", object(payees.bills)},
                                    {"incomes", object(payees.incomes)}};
}

namespace {

// A line without the bank's id is known by the text "<day>|<amount in pence>|<payee key>|
// <how many equal lines came before it>", the day as yyyy-MM-dd (nothing for an invalid
// date or a year outside 1 to 9999), and its id is "hash:" and the first 20 hex digits of
// that text's SHA-256 in UTF-8. Stored records carry these ids: the text must never change.
qint64 contentCents(double amount)
{
    return std::isfinite(amount) ? std::llround(amount * 100) : 0;
}

// The day as it goes into the text, or none: equal days are equal texts.
qint64 contentDay(const QDate &date)
{
    const int year = date.year();
    return date.isValid() && year >= 1 && year <= 9999 ? date.toJulianDay() : std::numeric_limits<qint64>::min();
}

// Makes ids one after the other with one hasher and one buffer.
class ContentIds {
public:
    QString make(const QDate &date, qint64 cents, QByteArrayView key, int repeat)
    {
        m_text.clear();
        if (contentDay(date) != std::numeric_limits<qint64>::min()) {
            int year = 0, month = 0, day = 0;
            date.getDate(&year, &month, &day);
            const auto digit = [](int value) { return char('0' + value % 10); };
            const char text[] = {digit(year / 1000), digit(year / 100), digit(year / 10), digit(year), '-',
                                 digit(month / 10),  digit(month),      '-',             digit(day / 10), digit(day)};
            m_text.append(text, sizeof text);
        }
        m_text += '|';
        appendNumber(cents);
        m_text += '|';
        m_text.append(key.data(), size_t(key.size()));
        m_text += '|';
        appendNumber(repeat);
        m_hash.reset();
        m_hash.addData(QByteArrayView(m_text.data(), qsizetype(m_text.size())));
        const QByteArrayView digest = m_hash.resultView();
        static constexpr char hex[] = "0123456789abcdef";
        static constexpr QLatin1StringView prefix("hash:");
        QString id(prefix.size() + 20, Qt::Uninitialized);
        QChar *out = id.data();
        for (const char c : prefix)
            *out++ = QLatin1Char(c);
        for (qsizetype i = 0; i < 10; ++i) {
            const auto byte = uchar(digest[i]);
            *out++ = QLatin1Char(hex[byte >> 4]);
            *out++ = QLatin1Char(hex[byte & 15]);
        }
        return id;
    }

private:
    void appendNumber(qint64 value)
    {
        char digits[24];
        const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
        m_text.append(digits, size_t(end - digits));
    }

    std::string m_text;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// Equal lines without the bank's id, as their texts would be equal (the key by its number).
struct Content {
    qint64 day;
    qint64 cents;
    int key;
    friend bool operator==(const Content &, const Content &) = default;
};
size_t qHash(const Content &content, size_t seed)
{
    return qHashMulti(seed, content.day, content.cents, content.key);
}

// Runs work(0) to work(count - 1) on the calling thread and on up to three threads of the
// global pool that are free now. It never waits for a pool thread to come free: the caller
// may be one of them, and the pool may have no other.
template <typename Work>
void onFreeThreads(qsizetype count, const Work &work)
{
    std::atomic<qsizetype> next{0};
    const auto drain = [&] {
        for (qsizetype c = next++; c < count; c = next++)
            work(c);
    };
    QSemaphore finished;
    int helpers = 0;
    while (helpers < std::min<qsizetype>(3, count - 1)
           && QThreadPool::globalInstance()->tryStart([&] {
                  drain();
                  finished.release();
              }))
        ++helpers;
    drain();
    finished.acquire(helpers);
}

}  // namespace

QString contentOriginId(const StatementLine &line, int repeat)
{
    return ContentIds().make(line.date, contentCents(line.amount), payeeKey(line.name).toUtf8(), repeat);
}

StatementMatch matchStatement(const StoreData &data, const StatementAccount &account,
                              const std::function<bool(qsizetype, qsizetype)> &progress)
{
    StatementMatch result;
    result.account = account.id;
    const qsizetype total = account.lines.size();
    if (progress && !progress(0, total)) {
        result.cancelled = true;
        return result;
    }
    Matcher matcher(data, account.id);

    // Origins first, in the file's order: the nth equal line without an id is always the nth.
    std::vector<int> names(static_cast<size_t>(total));
    std::vector<int> repeatOf(static_cast<size_t>(total), -1);  // -1: the bank's id
    std::vector<QString> originIds(static_cast<size_t>(total));
    QHash<Content, int> repeats;
    for (qsizetype i = 0; i < total; ++i) {
        const StatementLine &line = account.lines[i];
        names[size_t(i)] = matcher.name(line.name);
        if (!line.transactionId.isEmpty()) {
            originIds[size_t(i)] = line.transactionId;
            continue;
        }
        const int key = matcher.names[size_t(names[size_t(i)])].key;
        Key &k = matcher.keys[size_t(key)];
        if (k.utf8.isNull())
            k.utf8 = k.text.toUtf8();
        repeatOf[size_t(i)] = repeats[{contentDay(line.date), contentCents(line.amount), key}]++;
    }
    // Each content id depends on its line alone: they are hashed in chunks, reading only the
    // keys made above.
    constexpr qsizetype chunk = 2048;
    onFreeThreads((total + chunk - 1) / chunk, [&](qsizetype c) {
        ContentIds ids;
        for (qsizetype i = c * chunk; i < std::min(total, (c + 1) * chunk); ++i) {
            if (repeatOf[size_t(i)] < 0)
                continue;
            const StatementLine &line = account.lines[i];
            const Key &k = matcher.keys[size_t(matcher.names[size_t(names[size_t(i)])].key)];
            originIds[size_t(i)] = ids.make(line.date, contentCents(line.amount), k.utf8, repeatOf[size_t(i)]);
        }
    });
    matcher.origins.reserve(matcher.origins.size() + total);

    // Matched oldest first, so that each cycle of a bill takes the payment nearest to it.
    std::vector<qsizetype> order(static_cast<size_t>(total));
    for (qsizetype i = 0; i < total; ++i)
        order[size_t(i)] = i;
    const auto older = [&](qsizetype a, qsizetype b) {
        return account.lines[a].date.toJulianDay() < account.lines[b].date.toJulianDay();
    };
    if (!std::is_sorted(order.begin(), order.end(), older))
        std::stable_sort(order.begin(), order.end(), older);
    result.lines.resize(total);
    qsizetype done = 0;
    for (const qsizetype i : order) {
        matcher.match(result.lines[i], account.lines[i], originIds[size_t(i)], names[size_t(i)]);
        if (progress && ++done % 2048 == 0 && !progress(done, total)) {
            result.cancelled = true;
            result.lines.clear();
            return result;
        }
    }
    if (progress)
        progress(total, total);
    return result;
}

QList<QString> otherCandidates(const StoreData &data, const StatementLine &line, int limit)
{
    QList<std::pair<double, QString>> found;
    const double amount = std::abs(line.amount);
    if (line.amount < 0) {
        for (const Bill &bill : data.bills)
            if (!bill.paid && amountMatches(bill.amount, amount))
                found.append({std::abs(bill.amount - amount), bill.id});
    } else {
        for (const IncomeSource &source : data.incomeSources)
            if (source.active && amountMatches(source.amount, amount))
                found.append({std::abs(source.amount - amount), source.id});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QString> ids;
    for (qsizetype i = 0; i < found.size() && i < limit; ++i)
        ids.append(found[i].second);
    return ids;
}

}  // namespace orbitra
