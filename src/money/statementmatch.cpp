#include "money/statementmatch.h"

#include "core/categories.h"
#include "core/format.h"
#include "core/jsonform.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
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

// A record already in the household that a line may repeat: what the duplicate test needs.
struct Existing {
    qint64 day;
    QString key;
    QString name;
    bool imported;  // from another account: the same only for a line the bank gave no id
    bool used = false;
};

// The amounts of the household's bills (or income sources) under one payee word, sorted, so
// that those within a line's tolerance are found by two binary searches.
struct AmountIndex {
    std::unordered_map<QString, std::vector<std::pair<qint64, qsizetype>>> byWord;

    void add(const QString &key, double amount, qsizetype index)
    {
        if (!key.isEmpty())
            byWord[firstWord(key)].push_back({centsOf(amount), index});
    }
    void sort()
    {
        for (auto &[word, entries] : byWord)
            std::sort(entries.begin(), entries.end());
    }
    // Every index under the word whose amount could match the line's.
    template <typename Visit>
    void near(const QString &word, qint64 cents, Visit visit) const
    {
        const auto found = byWord.find(word);
        if (found == byWord.end())
            return;
        const double amount = double(cents) / 100;
        const qint64 low = centsOf(std::min(amount - matchFloor, amount / (1 + matchShare))) - 1;
        const qint64 high = centsOf(std::max(amount + matchFloor, amount / (1 - matchShare))) + 1;
        const auto &entries = found->second;
        auto at = std::lower_bound(entries.begin(), entries.end(), std::pair<qint64, qsizetype>{std::max<qint64>(low, 0), 0});
        for (; at != entries.end() && at->first <= high; ++at)
            visit(at->second);
    }
};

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

    QHash<QString, qsizetype> billAt;
    QHash<QString, qsizetype> incomeAt;
    AmountIndex bills;
    AmountIndex incomes;
    std::vector<Schedule> billSchedules;
    std::vector<Schedule> incomeSchedules;
    std::vector<QString> billKeys;
    std::vector<QString> incomeKeys;
    // The origins already imported on this account, and those seen so far in this file.
    QSet<QString> origins;
    // Records without an origin on this account, by amount in pence, for the test by amount,
    // date and name.
    std::unordered_map<qint64, std::vector<Existing>> byAmount;
    // The category rules' answer per name (and per memo), asked once per distinct text: a
    // statement repeats a few payees many times.
    QHash<QString, QString> categoryOf;

    const QString &inferred(const QString &text)
    {
        auto found = categoryOf.constFind(text);
        if (found == categoryOf.cend())
            found = categoryOf.insert(text, inferCategoryFromName(text));
        return *found;
    }

    Matcher(const StoreData &d, const QString &a) : data(d), account(a), learnt(learntPayees(d))
    {
        for (qsizetype i = 0; i < data.bills.size(); ++i) {
            const Bill &bill = data.bills[i];
            billAt.insert(bill.id, i);
            billKeys.push_back(payeeKey(bill.name));
            bills.add(billKeys.back(), bill.amount, i);
            billSchedules.push_back({bill.dueDate, bill.recurrence, !bill.paid});
            for (const BillPayment &payment : bill.paymentHistory)
                remember(payment.origin, payment.amount, payment.paidAt, bill.name, billKeys.back(), false);
        }
        for (qsizetype i = 0; i < data.incomeSources.size(); ++i) {
            const IncomeSource &source = data.incomeSources[i];
            incomeAt.insert(source.id, i);
            incomeKeys.push_back(payeeKey(source.name));
            if (source.active)
                incomes.add(incomeKeys.back(), source.amount, i);
            incomeSchedules.push_back({source.nextDate, source.recurrence, source.active});
            for (const IncomeReceipt &receipt : source.receipts)
                remember(receipt.origin, receipt.amount, receipt.receivedAt, source.name, incomeKeys.back(), true);
        }
        for (const DailyExpense &expense : data.expenses)
            remember(expense.origin, expense.amount, expense.date, expense.description, {}, false);
        // A learnt payee reaches its bill or income through the same index, under its own word.
        for (auto it = learnt.bills.cbegin(); it != learnt.bills.cend(); ++it)
            if (const auto at = billAt.constFind(it.value()); at != billAt.cend())
                bills.add(it.key(), data.bills[*at].amount, *at);
        for (auto it = learnt.incomes.cbegin(); it != learnt.incomes.cend(); ++it)
            if (const auto at = incomeAt.constFind(it.value()); at != incomeAt.cend())
                incomes.add(it.key(), data.incomeSources[*at].amount, *at);
        bills.sort();
        incomes.sort();
    }

    // Credits and debits are told apart by the sign of the amount in pence.
    // `key` is the name's payee key when the caller has it already; otherwise it is made here.
    void remember(const ImportOrigin &origin, double amount, const DateTime &date, const QString &name,
                  const QString &key, bool credit)
    {
        if (!origin.id.isEmpty() && origin.account == account)
            origins.insert(origin.id);
        // A record the bank already named on this account is that transaction, and no other.
        if (!origin.id.isEmpty() && origin.account == account)
            return;
        const qint64 cents = centsOf(amount) * (credit ? 1 : -1);
        byAmount[cents].push_back(
                {date.date().toJulianDay(), key.isNull() ? payeeKey(name) : key, name, !origin.id.isEmpty()});
    }

    std::optional<QString> duplicate(const StatementLine &line, const QString &key, const QString &originId)
    {
        if (origins.contains(originId))
            return QStringLiteral("Duplicate of a transaction already imported");
        const qint64 cents = centsOf(line.amount) * (line.amount > 0 ? 1 : -1);
        const auto found = byAmount.find(cents);
        if (found == byAmount.end())
            return std::nullopt;
        const qint64 day = line.date.toJulianDay();
        for (Existing &existing : found->second) {
            if (existing.used || (existing.imported && !line.transactionId.isEmpty())
                || std::abs(existing.day - day) > duplicateDays || !similarPayees(existing.key, key))
                continue;
            existing.used = true;  // one record answers for one line only
            return QStringLiteral("Duplicate of %1 on %2").arg(existing.name, dayText(QDate::fromJulianDay(existing.day)));
        }
        return std::nullopt;
    }

    // The record under the line's payee whose amount and current cycle fit best: nearest date.
    template <typename Records>
    std::optional<qsizetype> scheduled(const AmountIndex &index, std::vector<Schedule> &schedules,
                                       const std::vector<QString> &keys, const Records &records,
                                       const StatementLine &line, const QString &key, const QString &learntId) const
    {
        std::optional<qsizetype> best;
        int bestDays = matchDays + 1;
        // Many records may share a name: each distinct one is compared with the line once.
        QHash<QString, bool> similar;
        const auto consider = [&](qsizetype i) {
            const Schedule &schedule = schedules[size_t(i)];
            const auto &record = records[i];
            if (!schedule.open || !amountMatches(record.amount, std::abs(line.amount)))
                return;
            bool named = record.id == learntId;
            if (!named) {
                const QString &recordKey = keys[size_t(i)];
                auto known = similar.constFind(recordKey);
                if (known == similar.cend())
                    known = similar.insert(recordKey, similarPayees(recordKey, key));
                named = *known;
            }
            if (!named)
                return;
            const int days = int(std::abs(schedule.due.date().daysTo(line.date)));
            if (days < bestDays) {
                best = i;
                bestDays = days;
            }
        };
        // Under each word of the line's payee: a bill named "Council tax" is paid by
        // "LBH COUNCIL TAX". A learnt payee is filed under the first word of its own key,
        // which is the line's.
        // The words are views into the key, looked up without a copy: this runs once per line.
        const qint64 cents = centsOf(line.amount);
        const QStringView all(key);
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
            index.near(QString::fromRawData(word.data(), word.size()), cents, consider);
        }
        return best;
    }

    // `key` is the line's payee key, made once with its origin.
    MatchedLine match(const StatementLine &line, const QString &originId, const QString &key)
    {
        MatchedLine out;
        out.line = line;
        out.originId = originId;
        if (!line.date.isValid())
            out.problem = QStringLiteral("No date");
        else if (centsOf(line.amount) == 0)
            out.problem = QStringLiteral("Amount is £0.00");
        else if (line.name.trimmed().isEmpty())
            out.problem = QStringLiteral("No name");
        if (out.flagged())
            return out;  // Skip until the person fixes it
        if (const std::optional<QString> of = duplicate(line, key, originId)) {
            out.duplicateOf = *of;
            origins.insert(originId);
            return out;
        }
        origins.insert(originId);
        if (line.amount < 0) {
            if (const auto at = scheduled(bills, billSchedules, billKeys, data.bills, line, key, learnt.bills.value(key))) {
                Schedule &schedule = billSchedules[size_t(*at)];
                out.fate = LineFate::PaysBill;
                out.recordId = data.bills[*at].id;
                if (schedule.recurrence == QLatin1String("none"))
                    schedule.open = false;
                else
                    schedule.due = advanceRecurringDate(schedule.due, schedule.recurrence);
                return out;
            }
            out.fate = LineFate::NewExpense;
            if (const auto learntCategory = learnt.categories.constFind(key); learntCategory != learnt.categories.cend()) {
                out.category = *learntCategory;
                out.categoryLearnt = true;
            } else {
                const QString &byName = inferred(line.name);
                out.category = byName == QLatin1String("Other") && !line.memo.isEmpty() ? inferred(line.memo) : byName;
            }
            return out;
        }
        if (const auto at = scheduled(incomes, incomeSchedules, incomeKeys, data.incomeSources, line, key, learnt.incomes.value(key))) {
            Schedule &schedule = incomeSchedules[size_t(*at)];
            out.fate = LineFate::Income;
            out.recordId = data.incomeSources[*at].id;
            if (schedule.recurrence == QLatin1String("none"))
                schedule.open = false;
            else
                schedule.due = advanceRecurringDate(schedule.due, schedule.recurrence);
            return out;
        }
        out.fate = LineFate::OneOffIncome;
        return out;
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

// What a line without the bank's id is known by: its day, amount in pence and payee.
QString contentText(const StatementLine &line, const QString &key)
{
    return line.date.toString(Qt::ISODate) + QLatin1Char('|')
           + QString::number(std::isfinite(line.amount) ? std::llround(line.amount * 100) : 0) + QLatin1Char('|')
           + key;
}

QString contentHash(const QString &text, int repeat)
{
    const QByteArray bytes = (text + QLatin1Char('|') + QString::number(repeat)).toUtf8();
    return QStringLiteral("hash:")
           + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(20));
}

}  // namespace

QString contentOriginId(const StatementLine &line, int repeat)
{
    return contentHash(contentText(line, payeeKey(line.name)), repeat);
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
    QList<QString> originIds;
    QList<QString> keys;
    originIds.reserve(total);
    keys.reserve(total);
    QHash<QString, int> repeats;
    for (const StatementLine &line : account.lines) {
        keys.append(payeeKey(line.name));
        if (!line.transactionId.isEmpty()) {
            originIds.append(line.transactionId);
            continue;
        }
        const QString text = contentText(line, keys.back());
        originIds.append(contentHash(text, repeats[text]++));
    }

    // Matched oldest first, so that each cycle of a bill takes the payment nearest to it.
    std::vector<qsizetype> order(static_cast<size_t>(total));
    for (qsizetype i = 0; i < total; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return account.lines[a].date.toJulianDay() < account.lines[b].date.toJulianDay();
    });
    result.lines.resize(total);
    qsizetype done = 0;
    for (const qsizetype i : order) {
        result.lines[i] = matcher.match(account.lines[i], originIds[i], keys[i]);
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
