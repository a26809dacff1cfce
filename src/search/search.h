#pragma once

#include <QList>
#include <QString>

namespace orbitra {

class OrbitraStore;

// One hit of a search: what its card shows and which record it stands for.
struct OrbitraSearchItem {
    QString section;   // "Money", "Savings", "Calendar", "Vehicles" or "Documents"
    QString title;
    QString subtitle;
    QString icon;      // Material icon name
    QString kind;      // "bill", "expense", "income", "saving", "reminder", "vehicle", "document"
    QString recordId;

    friend bool operator==(const OrbitraSearchItem &, const OrbitraSearchItem &) = default;
};

// The chips of the search screen, "All" first.
QStringList searchSections();

// Every record whose haystack holds the trimmed, lower-cased query, kind after kind in a fixed
// order and each kind in store order, limited to one section unless sectionFilter is "All".
// Documents whose indexed text (not their name etc.) holds the query follow at the end, with a
// snippet of the text as subtitle. The haystacks are kept with the store between calls and
// rebuilt only after it changes.
QList<OrbitraSearchItem> searchOrbitra(const OrbitraStore &store, const QString &query, const QString &sectionFilter);

// An amount as the shortest decimal text that reads back as the same number, always with a
// decimal point: 45 -> "45.0", 12.99 -> "12.99".
QString searchAmountText(double amount);

// About `radius` characters either side of text[at, at + length), cut at spaces where it can,
// with "…" where text was left out.
QString searchSnippet(const QString &text, qsizetype at, qsizetype length, qsizetype radius = 40);

}  // namespace orbitra
