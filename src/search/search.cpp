#include "search/search.h"

#include "core/categories.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/store.h"
#include "documents/documentfiles.h"
#include "documents/documenttextindex.h"

#include <QPointer>

#include <array>
#include <charconv>
#include <cmath>

namespace orbitra {

namespace {

// These names are both shown on the results and compared with the section filter, so a filter has
// to match one of them exactly.
const QString allSection = QStringLiteral("All");
const QString money_ = QStringLiteral("Money");
const QString savings = QStringLiteral("Savings");
const QString calendar = QStringLiteral("Calendar");
const QString vehicles = QStringLiteral("Vehicles");
const QString documents = QStringLiteral("Documents");
const QString dot = QStringLiteral(" • ");

// The kinds in the order they are visited.
enum Kind { Bills, Expenses, Incomes, Savings, Reminders, Vehicles, Documents, KindCount };

// Bills, expenses and incomes share one section, so filtering by it visits three lists. The
// default branch stands for Documents.
const QString &sectionOf(int kind)
{
    switch (kind) {
    case Bills:
    case Expenses:
    case Incomes:
        return money_;
    case Savings:
        return savings;
    case Reminders:
        return calendar;
    case Vehicles:
        return vehicles;
    default:
        return documents;
    }
}

// A rebuild fills in the haystack alone; the card waits until card() asks for it.
struct Candidate {
    QString haystack;  // lower-cased
    bool made = false;
    OrbitraSearchItem item{};  // once made
};

// Holds a copy of the index entry, since a pointer into the index would not survive the next
// change to its hash.
struct ContentCandidate {
    qsizetype document;  // position in the store's documents
    DocumentTextIndex::Entry text;
};

// The space keeps neighbouring fields from running together, yet lets a needle span them: "Rent",
// "Home" and "950.0" become "Rent Home 950.0", which once lower-cased matches "home 950" but not
// "enth".
QString joined(std::initializer_list<QString> parts)
{
    QString out;
    bool first = true;
    for (const QString &part : parts) {
        if (!first)
            out += QLatin1Char(' ');
        out += part;
        first = false;
    }
    return out;
}

// The store's part that holds each kind.
constexpr StorePart partOf[KindCount] = {StorePart::Bills,        StorePart::Expenses,  StorePart::IncomeSources,
                                         StorePart::SavingsGoals, StorePart::Reminders, StorePart::Vehicles,
                                         StorePart::Documents};

// The haystacks and the cards of every record, kept with the store; a kind's are rebuilt after
// a change of its list (documents' also when the day turns, as their expiry texts count days),
// so that a change with the screen open costs the one list it touched. Lives as a child of
// the store, so it goes with it.
class SearchCache : public QObject {
public:
    explicit SearchCache(OrbitraStore *store) : QObject(store), m_store(store)
    {
        connect(store, &OrbitraStore::changed, this, [this] { m_dirty |= m_store->announcedParts(); });
        connect(&DocumentTextIndex::shared(), &DocumentTextIndex::changed, this, [this] { m_contentDirty = true; });
    }

    static SearchCache &of(const OrbitraStore &store)
    {
        // Without a meta-object of its own, findChild would take any child of the store for it.
        for (QObject *child : store.children()) {
            if (auto *cache = dynamic_cast<SearchCache *>(child))
                return *cache;
        }
        return *new SearchCache(const_cast<OrbitraStore *>(&store));
    }

    void refresh()
    {
        const DateTime now = m_store->clock().now();
        if (now.date() != m_day)
            m_dirty |= StorePart::Documents;
        // The store's own changes by their count: a screen may search while the store is
        // still announcing, before this cache has heard of it.
        for (int kind = 0; kind < KindCount; ++kind) {
            const quint64 generation = m_store->generation(partOf[kind]);
            if (generation != m_generations[kind])
                m_dirty |= partOf[kind];
            m_generations[kind] = generation;
        }
        if (m_dirty & StorePart::Documents)
            m_contentDirty = true;
        if (m_dirty)
            rebuild(now);
        if (m_contentDirty)
            rebuildContent();
    }

    std::array<QList<Candidate>, KindCount> kinds;
    QList<ContentCandidate> content;

    // The card of record i of a kind, made the first time it matches and kept until the
    // store changes: most records never match, and a rebuild stays cheap.
    const OrbitraSearchItem &card(int kind, qsizetype i)
    {
        // The returned reference leads into the cached list and is valid until the next rebuild
        // clears it; callers copy the card.
        Candidate &candidate = kinds[kind][i];
        if (!candidate.made) {
            candidate.item = makeCard(kind, i);
            candidate.made = true;
        }
        return candidate.item;
    }

private:
    // Reads the store by position, so it relies on the lists having been rebuilt since the store
    // last changed.
    OrbitraSearchItem makeCard(int kind, qsizetype i) const
    {
        const OrbitraStore &s = *m_store;
        switch (kind) {
        case Bills: {
            const Bill &b = s.bills()[i];
            return {money_, b.name, b.category + dot + money(b.amount) + QStringLiteral(" • due ") + shortDate(b.dueDate),
                    QStringLiteral("receipt_long"), QStringLiteral("bill"), b.id};
        }
        case Expenses: {
            const DailyExpense &e = s.expenses()[i];
            return {money_, e.description, e.category + dot + money(e.amount) + dot + shortDate(e.date),
                    categoryIcon(e.category), QStringLiteral("expense"), e.id};
        }
        case Incomes: {
            const IncomeSource &in = s.incomeSources()[i];
            return {money_, in.name, in.category + dot + money(in.amount) + dot + shortDate(in.nextDate),
                    QStringLiteral("payments"), QStringLiteral("income"), in.id};
        }
        case Savings: {
            const SavingsGoal &g = s.savingsGoals()[i];
            return {savings, g.name, money(g.currentAmount) + QStringLiteral(" of ") + money(g.targetAmount),
                    QStringLiteral("savings"), QStringLiteral("saving"), g.id};
        }
        case Reminders: {
            const OrbitraReminder &r = s.reminders()[i];
            const QDateTime when(r.when.date(), QTime(r.when.hour(), r.when.minute()));
            return {calendar, r.title, appLocale().toString(when, QStringLiteral("d MMM yyyy • HH:mm")),
                    QStringLiteral("event"), QStringLiteral("reminder"), r.id};
        }
        case Vehicles: {
            const Vehicle &v = s.vehicles()[i];
            return {vehicles, v.displayName(), v.registration + dot + wholeNumber(v.mileage) + QStringLiteral(" mi"),
                    QStringLiteral("directions_car"), QStringLiteral("vehicle"), v.id};
        }
        default: {
            const OrbitraDocument &d = s.documents()[i];
            // The expiry text uses the time of the last rebuild, which is why refresh() rebuilds
            // when the date changes even if the store did not.
            return {documents, d.name, d.category + dot + documentExpiryText(d, m_now), documentIconFor(d.path),
                    QStringLiteral("document"), d.id};
        }
        }
    }

    void rebuild(const DateTime &now)
    {
        const StoreParts dirty = m_dirty;
        m_dirty = {};
        m_day = now.date();
        m_now = now;
        const OrbitraStore &s = *m_store;
        for (int kind = 0; kind < KindCount; ++kind) {
            if (dirty & partOf[kind])
                kinds[kind].clear();
        }

        if (dirty & StorePart::Bills) {
            kinds[Bills].reserve(s.bills().size());
            for (const Bill &b : s.bills())
                kinds[Bills].append({joined({b.name, b.category, searchAmountText(b.amount)}).toLower()});
        }
        if (dirty & StorePart::Expenses) {
            kinds[Expenses].reserve(s.expenses().size());
            for (const DailyExpense &e : s.expenses())
                kinds[Expenses].append(
                    {joined({e.description, e.category, e.notes, searchAmountText(e.amount)}).toLower()});
        }
        if (dirty & StorePart::IncomeSources) {
            kinds[Incomes].reserve(s.incomeSources().size());
            for (const IncomeSource &i : s.incomeSources())
                kinds[Incomes].append({joined({i.name, i.category, searchAmountText(i.amount)}).toLower()});
        }
        if (dirty & StorePart::SavingsGoals) {
            kinds[Savings].reserve(s.savingsGoals().size());
            for (const SavingsGoal &g : s.savingsGoals())
                kinds[Savings].append(
                    {joined({g.name, searchAmountText(g.targetAmount), searchAmountText(g.currentAmount)}).toLower()});
        }
        if (dirty & StorePart::Reminders) {
            kinds[Reminders].reserve(s.reminders().size());
            for (const OrbitraReminder &r : s.reminders())
                kinds[Reminders].append({joined({r.title, longDate(r.when)}).toLower()});
        }
        if (dirty & StorePart::Vehicles)
            rebuildVehicles(s);
        if (dirty & StorePart::Documents) {
            kinds[Documents].reserve(s.documents().size());
            for (const OrbitraDocument &d : s.documents())
                kinds[Documents].append({joined({d.name, d.category, d.notes, d.path}).toLower()});
        }
    }

    void rebuildVehicles(const OrbitraStore &s)
    {
        kinds[Vehicles].reserve(s.vehicles().size());
        for (const Vehicle &v : s.vehicles()) {
            QString hay = v.displayName() + QLatin1Char(' ') + v.registration;
            // The deadlines it has dates for, as people name them: "tax" finds the road tax.
            for (const VehicleDeadline &deadline : v.deadlines())
                hay += QLatin1Char(' ')
                       + (deadline.label == QLatin1String("Tax") ? QStringLiteral("road tax") : deadline.label);
            for (const ServiceEntry &entry : v.serviceEntries)
                hay += QLatin1Char(' ') + entry.description + QLatin1Char(' ') + entry.notes;
            kinds[Vehicles].append({hay.toLower()});
        }
    }

    void rebuildContent()
    {
        // Lowered before the index is consulted, so a changed() signal from here on, such as an
        // extraction finishing later, marks the content stale again.
        m_contentDirty = false;
        DocumentTextIndex &index = DocumentTextIndex::shared();
        // Has to precede the lookups: it loads the index at first use and drops texts of deleted
        // documents.
        index.follow(*m_store);
        content.clear();
        const QList<OrbitraDocument> &list = m_store->documents();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (const DocumentTextIndex::Entry *entry = index.find(list[i].id, list[i].path)) {
                content.append({i, *entry});
            }
        }
    }

    QPointer<OrbitraStore> m_store;
    DateTime m_now;
    StoreParts m_dirty = everyStorePart;
    std::array<quint64, KindCount> m_generations{};
    bool m_contentDirty = true;
    QDate m_day;
};

}  // namespace

QStringList searchSections()
{
    // The order in which sections are offered, not that of the results: savings comes last here,
    // while searchOrbitra() visits savings goals before reminders.
    return {allSection, money_, calendar, vehicles, documents, savings};
}

QString searchAmountText(double amount)
{
    char buffer[400];
    // Fixed notation in the fewest digits that read back as the same number.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed);
    // Should the digits not fit the buffer, the number is formatted by Qt instead, and that form
    // is returned without the ending added below.
    if (error != std::errc())
        return QString::number(amount);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // Whole amounts gain a decimal, so 1200 becomes "1200.0" and is found by "1200" as well as
    // "1200.0"; 12.5 stays "12.5". Infinity and not-a-number have no point either, but are left as
    // they are.
    if (std::isfinite(amount) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString searchSnippet(const QString &text, qsizetype at, qsizetype length, qsizetype radius)
{
    // For "pay the annual premium now" with the match "annual" at 8, length 6 and radius 5, the
    // window is 3 to 19. The space at 3 moves the start to 4 and the space at 14 moves the end to
    // 14, giving "…the annual…". A space is used only if it lies outside the match, so the match
    // itself is never cut.
    qsizetype from = std::max<qsizetype>(0, at - radius);
    qsizetype to = std::min(text.size(), at + length + radius);
    // Whole words at the edges, when a space is near enough.
    if (from > 0) {
        const qsizetype space = text.indexOf(QLatin1Char(' '), from);
        if (space >= 0 && space < at)
            from = space + 1;
    }
    if (to < text.size()) {
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '), to);
        if (space >= at + length)
            to = space;
    }
    // Never split a surrogate pair.
    if (from > 0 && text.at(from).isLowSurrogate())
        --from;
    if (to < text.size() && to > 0 && text.at(to - 1).isHighSurrogate())
        ++to;
    QString out = text.mid(from, to - from);
    if (from > 0)
        out.prepend(QChar(0x2026));
    if (to < text.size())
        out.append(QChar(0x2026));
    return out;
}

QList<OrbitraSearchItem> searchOrbitra(const OrbitraStore &store, const QString &query, const QString &sectionFilter)
{
    const QString needle = query.trimmed().toLower();
    // Every string contains the empty one, so without this a blank query would return all records.
    if (needle.isEmpty())
        return {};
    SearchCache &cache = SearchCache::of(store);
    cache.refresh();
    const bool all = sectionFilter == allSection;

    // Room for every record visited, so that a needle found everywhere never regrows the list.
    qsizetype most = cache.content.size();
    for (int kind = 0; kind < KindCount; ++kind) {
        if (all || sectionFilter == sectionOf(kind))
            most += cache.kinds[kind].size();
    }
    QList<OrbitraSearchItem> results;
    results.reserve(most);
    // Sized when the Documents kind is visited. The content loop reads it, and the early return
    // before that loop leaves whenever the filter has skipped that kind.
    std::vector<bool> documentMatched;
    for (int kind = 0; kind < KindCount; ++kind) {
        if (!all && sectionFilter != sectionOf(kind))
            continue;
        const QList<Candidate> &candidates = cache.kinds[kind];
        if (kind == Documents)
            documentMatched.assign(candidates.size(), false);
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            if (candidates[i].haystack.contains(needle)) {
                // Results keep the order of the kinds and, within each, of the store; they are not
                // ranked by how well they match.
                results.append(cache.card(kind, i));
                if (kind == Documents)
                    documentMatched[i] = true;
            }
        }
    }
    if (!all && sectionFilter != documents)
        return results;

    // Documents found only by what is written inside them come last.
    for (const ContentCandidate &candidate : cache.content) {
        // A document already found by its name, category, notes or path keeps its ordinary card
        // and is not listed twice.
        if (documentMatched[candidate.document])
            continue;
        const qsizetype at = candidate.text.lowered.indexOf(needle);
        if (at < 0)
            continue;
        // A copy, because the subtitle is replaced by a snippet for this needle; the cached card
        // must keep its own for later searches.
        OrbitraSearchItem item = cache.card(Documents, candidate.document);
        // Lower-casing may change the length of a few letters; then the snippet comes from the
        // lower-cased text, where the position holds.
        const bool sameShape = candidate.text.lowered.size() == candidate.text.text.size();
        item.subtitle = searchSnippet(sameShape ? candidate.text.text : candidate.text.lowered, at, needle.size());
        results.append(std::move(item));
    }
    return results;
}

}  // namespace orbitra
