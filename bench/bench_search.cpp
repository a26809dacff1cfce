// Times one search keystroke over 10,000 records of each kind and 2,000 indexed document
// texts: searchOrbitra plus the screen's result model, beside a bare pass of lower-case
// substring tests over the same haystack texts in the same run. Goals: within one 60 Hz
// frame (16.7 ms) and within 3x of the bare pass.

#include "benchsupport.h"
#include "householdgenerator.h"
#include "memorypreferences.h"

#include "core/appinit.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/payload.h"
#include "core/store.h"
#include "documents/documenttextindex.h"
#include "notifications/notificationservice.h"
#include "search/search.h"
#include "search/searchpagemodel.h"
#include "security/securityservice.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orbitra;
using namespace bench;

namespace {

// The texts every search must at least test: each record's haystack and each indexed
// document text, lower-cased, built here as the search builds them.
std::vector<QString> haystacks(const OrbitraStore &s, const DocumentTextIndex &index)
{
    std::vector<QString> out;
    const QString sp = QStringLiteral(" ");
    for (const Bill &b : s.bills())
        out.push_back((b.name + sp + b.category + sp + searchAmountText(b.amount)).toLower());
    for (const DailyExpense &e : s.expenses())
        out.push_back((e.description + sp + e.category + sp + e.notes + sp + searchAmountText(e.amount)).toLower());
    for (const IncomeSource &i : s.incomeSources())
        out.push_back((i.name + sp + i.category + sp + searchAmountText(i.amount)).toLower());
    for (const SavingsGoal &g : s.savingsGoals())
        out.push_back((g.name + sp + searchAmountText(g.targetAmount) + sp + searchAmountText(g.currentAmount)).toLower());
    for (const OrbitraReminder &r : s.reminders())
        out.push_back((r.title + sp + longDate(r.when)).toLower());
    for (const Vehicle &v : s.vehicles()) {
        QString hay = v.displayName() + sp + v.registration;
        for (const ServiceEntry &e : v.serviceEntries)
            hay += sp + e.description + sp + e.notes;
        out.push_back(hay.toLower());
    }
    for (const OrbitraDocument &d : s.documents()) {
        out.push_back((d.name + sp + d.category + sp + d.notes + sp + d.path).toLower());
        if (const DocumentTextIndex::Entry *entry = index.find(d.id, d.path))
            out.push_back(entry->lowered);
    }
    return out;
}

// Words for the document texts: a page of a letter or a policy, about 3,000 characters.
QString documentText(QRandomGenerator &random)
{
    static const QStringList words = {
        "policy", "renewal", "premium", "excess", "insured", "vehicle", "address", "account", "statement",
        "balance", "payment", "direct", "debit", "reference", "customer", "service", "terms", "conditions",
        "period", "cover", "claim", "contact", "number", "date", "amount", "total", "annual", "monthly",
        "the", "of", "and", "to", "your", "this", "for", "with", "on", "we", "will", "be"};
    QString text;
    while (text.size() < 3000) {
        text += words[random.bounded(int(words.size()))];
        text += random.bounded(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
        if (random.bounded(40) == 0)
            text += QString::number(random.bounded(100000)) + QLatin1Char(' ');
    }
    return text;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    initLibrary();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;

    const DateTime today(QDate(2025, 3, 5), 12);
    LoadedStore loaded(today, encodePayload(generateHousehold(10000, 3, 2025, today)));
    OrbitraStore &store = loaded.store;

    DocumentTextIndex &index = DocumentTextIndex::shared();
    index.setFilePath(folder.filePath(QStringLiteral("document-text.json")));
    QRandomGenerator random(2025);
    for (int i = 0; i < 2000 && i < store.documents().size(); ++i)
        index.put(store.documents()[i].id, store.documents()[i].path, documentText(random));

    const std::vector<QString> texts = haystacks(store, index);
    qint64 textChars = 0;
    for (const QString &text : texts)
        textChars += text.size();
    std::printf("bench_search: %lld haystack texts (%.1f M characters), 10,000 records of each kind, 2,000 document texts\n",
                qint64(texts.size()), double(textChars) / 1e6);

    SearchPageModel model;
    model.setStore(&store);
    const int runs = 15;
    // A word in many records, a word found mostly inside documents, a record's own word, a
    // digit run and a keystroke that finds nothing.
    for (const char *query : {"e", "premium", "insurance", "20", "zqx"}) {
        const QString needle = QString::fromUtf8(query);
        const double bare = medianMs(runs, [&] {
            qint64 found = 0;
            const QString lowered = needle.trimmed().toLower();
            for (const QString &text : texts)
                found += text.contains(lowered) ? 1 : 0;
            sink = found;
        });
        model.setQuery(needle);  // the first search after a change builds the haystacks
        const double alone = medianMs(runs, [&] { sink = searchOrbitra(store, needle, QStringLiteral("All")).size(); });
        const double keystroke = medianMs(runs, [&] { model.recompute(); });
        const double ratio = keystroke / bare;
        std::printf("%-10s %6d results   searchOrbitra %7.3f ms   + model %7.3f ms   bare pass %7.3f ms   ratio %5.2fx   "
                    "goals: one frame %s, 3x %s\n",
                    query, model.count(), alone, keystroke, bare, ratio, keystroke <= frameMs ? "met" : "MISSED",
                    ratio <= 3 ? "met" : "MISSED");
    }

    // What a store change costs while the screen is open: the changed list's haystacks made
    // again and the same search run again, beside that search alone over kept haystacks.
    for (const int perList : {50, 10000}) {
        FileStore held(today, encodePayload(generateHousehold(perList, 3, 2025, today)));
        OrbitraStore &changing = *held.store;
        SearchPageModel open;
        open.setStore(&changing);
        open.setQuery(QStringLiteral("insurance"));
        const double again = medianMs(runs, [&] { open.recompute(); });
        const QString id = changing.bills().first().id;
        const double change = announcedMs(changing, runs, [&](int i) {
            return changing.changeRecord<Bill>(
                id, [i](const Bill &b) -> std::optional<Bill> { return b.copyWith(b.paid, {.amount = 10.0 + i}); },
                Replan::No);
        });
        const double goal = perList > 1000 ? 100 : frameMs;
        std::printf("store change with the screen open, %5d per list: %8.3f ms   the search alone %8.3f ms   "
                    "ratio %5.2fx   goal %.1f ms: %s\n",
                    perList, change, again, change / again, goal, change <= goal ? "met" : "MISSED");
    }
    return 0;
}
