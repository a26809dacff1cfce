/*
 * Guesses a category from a free-text name and picks the icon name for a money category. Both
 * guesses run the same search, firstMatch, and differ only in their keyword table and fallback.
 * The two vocabularies overlap without being equal: Receipt, Warranty and Vehicle appear only in
 * the document rules, for example. Icons are looked up by exact category text, so a category
 * renamed in a rule table must be renamed in the icon table too, or it drops to the default icon.
 */
#include "core/categories.h"

#include <QLatin1StringView>

#include <utility>

namespace orbitra {

namespace {

using Rule = std::pair<QLatin1StringView, QLatin1StringView>;  // keyword, category

// Tested in order; the first keyword found anywhere in the lower-cased name wins.
constexpr Rule billRules[] = {
    {QLatin1StringView("netflix"), QLatin1StringView("Subscriptions")},
    {QLatin1StringView("spotify"), QLatin1StringView("Subscriptions")},
    {QLatin1StringView("subscription"), QLatin1StringView("Subscriptions")},
    {QLatin1StringView("contract"), QLatin1StringView("Subscriptions")},
    {QLatin1StringView("prime"), QLatin1StringView("Subscriptions")},
    {QLatin1StringView("disney"), QLatin1StringView("Subscriptions")},
    {QLatin1StringView("insurance"), QLatin1StringView("Insurance")},
    {QLatin1StringView("rent"), QLatin1StringView("Housing")},
    {QLatin1StringView("mortgage"), QLatin1StringView("Housing")},
    {QLatin1StringView("electric"), QLatin1StringView("Utilities")},
    {QLatin1StringView("gas"), QLatin1StringView("Utilities")},
    {QLatin1StringView("water"), QLatin1StringView("Utilities")},
    {QLatin1StringView("broadband"), QLatin1StringView("Utilities")},
    {QLatin1StringView("internet"), QLatin1StringView("Utilities")},
    {QLatin1StringView("council tax"), QLatin1StringView("Utilities")},
    {QLatin1StringView("car"), QLatin1StringView("Transport")},
    {QLatin1StringView("fuel"), QLatin1StringView("Transport")},
    {QLatin1StringView("parking"), QLatin1StringView("Transport")},
    {QLatin1StringView("train"), QLatin1StringView("Transport")},
    {QLatin1StringView("bus"), QLatin1StringView("Transport")},
    {QLatin1StringView("gym"), QLatin1StringView("Health")},
    {QLatin1StringView("dentist"), QLatin1StringView("Health")},
    {QLatin1StringView("doctor"), QLatin1StringView("Health")},
    {QLatin1StringView("health"), QLatin1StringView("Health")},
    {QLatin1StringView("loan"), QLatin1StringView("Finance")},
    {QLatin1StringView("credit"), QLatin1StringView("Finance")},
    {QLatin1StringView("finance"), QLatin1StringView("Finance")},
};

// Order and wording give other answers here than for bills. "Car insurance" stops at "car" and
// becomes Vehicle, while the bill rules reach "insurance" first and answer Insurance. "Council
// tax" is Housing here and Utilities for a bill. Moving a row can change the category of a name
// that holds two keywords.
constexpr Rule documentRules[] = {
    {QLatin1StringView("receipt"), QLatin1StringView("Receipt")},
    {QLatin1StringView("invoice"), QLatin1StringView("Receipt")},
    {QLatin1StringView("warranty"), QLatin1StringView("Warranty")},
    {QLatin1StringView("guarantee"), QLatin1StringView("Warranty")},
    {QLatin1StringView("mot"), QLatin1StringView("Vehicle")},
    {QLatin1StringView("vehicle"), QLatin1StringView("Vehicle")},
    {QLatin1StringView("car"), QLatin1StringView("Vehicle")},
    {QLatin1StringView("insurance"), QLatin1StringView("Insurance")},
    {QLatin1StringView("policy"), QLatin1StringView("Insurance")},
    {QLatin1StringView("bank"), QLatin1StringView("Finance")},
    {QLatin1StringView("finance"), QLatin1StringView("Finance")},
    {QLatin1StringView("loan"), QLatin1StringView("Finance")},
    {QLatin1StringView("statement"), QLatin1StringView("Finance")},
    {QLatin1StringView("rent"), QLatin1StringView("Housing")},
    {QLatin1StringView("tenancy"), QLatin1StringView("Housing")},
    {QLatin1StringView("mortgage"), QLatin1StringView("Housing")},
    {QLatin1StringView("council"), QLatin1StringView("Housing")},
    {QLatin1StringView("passport"), QLatin1StringView("Identity")},
    {QLatin1StringView("licence"), QLatin1StringView("Identity")},
    {QLatin1StringView("license"), QLatin1StringView("Identity")},
    {QLatin1StringView("identity"), QLatin1StringView("Identity")},
    {QLatin1StringView("medical"), QLatin1StringView("Health")},
    {QLatin1StringView("health"), QLatin1StringView("Health")},
    {QLatin1StringView("prescription"), QLatin1StringView("Health")},
    {QLatin1StringView("work"), QLatin1StringView("Work")},
    {QLatin1StringView("employment"), QLatin1StringView("Work")},
    {QLatin1StringView("contract"), QLatin1StringView("Work")},
    {QLatin1StringView("flight"), QLatin1StringView("Travel")},
    {QLatin1StringView("hotel"), QLatin1StringView("Travel")},
    {QLatin1StringView("travel"), QLatin1StringView("Travel")},
    {QLatin1StringView("booking"), QLatin1StringView("Travel")},
};

// N is deduced from the array, so a table can grow with no count or end marker to update.
template <size_t N>
QString firstMatch(const QString &name, const Rule (&rules)[N], QLatin1StringView fallback)
{
    // Only the name is lowered and contains is case-sensitive, so a keyword written with a capital
    // letter could never match.
    const QString lower = name.toLower();
    // A keyword also matches inside a longer word: "Electricity" is lowered to "electricity",
    // which contains "electric", so a bill of that name gets Utilities.
    for (const auto &[keyword, category] : rules) {
        if (lower.contains(keyword))
            return category;
    }
    // An empty name ends here as well, since no keyword is empty.
    return fallback;
}

}  // namespace

// "Gym contract" gives Subscriptions, not Health, because "contract" stands before "gym".
QString inferCategoryFromName(const QString &name)
{
    return firstMatch(name, billRules, QLatin1StringView("Other"));
}

// "Employment contract" gives Work, but "Tenancy contract" gives Housing, as "tenancy" is tested
// before "contract".
QString inferDocumentCategory(const QString &name)
{
    return firstMatch(name, documentRules, QLatin1StringView("General"));
}

// The bill categories each have a row except "Other". Of the document categories, General,
// Receipt, Warranty, Vehicle, Identity, Work and Travel have none and get the default icon.
QString categoryIcon(const QString &category)
{
    // Each name occurs once, so unlike in the rule tables the order of rows does not matter.
    static const std::pair<QLatin1StringView, QLatin1StringView> icons[] = {
        {QLatin1StringView("Housing"), QLatin1StringView("home_work")},
        {QLatin1StringView("Utilities"), QLatin1StringView("bolt")},
        {QLatin1StringView("Food & Dining"), QLatin1StringView("restaurant")},
        {QLatin1StringView("Transport"), QLatin1StringView("directions_car")},
        {QLatin1StringView("Insurance"), QLatin1StringView("shield")},
        {QLatin1StringView("Subscriptions"), QLatin1StringView("subscriptions")},
        {QLatin1StringView("Shopping"), QLatin1StringView("shopping_bag")},
        {QLatin1StringView("Entertainment"), QLatin1StringView("movie")},
        {QLatin1StringView("Personal"), QLatin1StringView("person")},
        {QLatin1StringView("Health"), QLatin1StringView("health_and_safety")},
        {QLatin1StringView("Education"), QLatin1StringView("school")},
        {QLatin1StringView("Finance"), QLatin1StringView("account_balance")},
    };
    for (const auto &[name, icon] : icons) {
        // The whole text and its case must agree: "housing" would fall through to the default.
        if (category == name)
            return icon;
    }
    return QStringLiteral("category");
}

}  // namespace orbitra
