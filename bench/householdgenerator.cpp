/*
 * Builds a store's worth of plausible household records from a seed, two sizes and a date. Fixed
 * tables of templates say what may occur, a deck per list deals them out in shuffled rounds, and a
 * maker function turns each template dealt into one record with its ids, dates, amounts and
 * history. Every random choice comes from one shared generator, so adding, removing or reordering
 * a single draw shifts all the draws after it and changes the later records. Ids come from one
 * shared counter in the same way, so the order in which records are made is also the order of
 * their ids. Dates are reckoned from the given day, not from the system clock.
 */
#include "householdgenerator.h"

#include "core/categories.h"

#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace orbitra {

namespace {

constexpr qint64 usecPerSecond = DateTime::usecPerSecond;

// One seeded sequence of draws, handed around by reference. A copy would start from the same state
// and repeat numbers already used elsewhere.
class Dice {
public:
    explicit Dice(quint32 seed) : m_random(seed) {}

    // bounded() leaves out its upper end, hence the + 1. low may equal high, which gives that
    // value, but must not exceed it.
    int between(int low, int high) { return m_random.bounded(low, high + 1); }  // both ends included
    // bounded(100) gives 0 to 99, so 0 percent never holds and 100 percent always does. A draw is
    // used up in either case.
    bool chance(int percent) { return m_random.bounded(100) < percent; }

    // A whole number of pence, so that the stored text reads 12.99 and not 12.990000000000002.
    double pennies(double low, double high)
    {
        // Rounded rather than cut off, because a product such as low * 100 can land just below the
        // whole number. Equal bounds work: 10.99 and 10.99 become bounded(1099, 1100), which can
        // only give 1099.
        const qint64 lowPence = qRound64(low * 100);
        const qint64 highPence = qRound64(high * 100);
        // One division of a whole number gives the double nearest to the two-decimal price; adding
        // up fractions would not.
        return double(m_random.bounded(lowPence, highPence + 1)) / 100;
    }

    // The length comes from the array's type, so a table can gain rows without a count to update.
    // The reference returned points into the table itself.
    template <typename T, size_t N>
    const T &pick(const T (&items)[N])
    {
        return items[m_random.bounded(int(N))];
    }

    template <typename T>
    void shuffle(std::vector<T> &items)
    {
        // Walks from the end and swaps each item with one at or before it, itself included, which
        // gives each order an equal chance. With three items, index 2 swaps with 0 to 2, then
        // index 1 with 0 or 1. The index is signed so that an empty vector starts at -1 and the
        // loop does not run.
        for (qsizetype i = qsizetype(items.size()) - 1; i > 0; --i)
            std::swap(items[size_t(i)], items[size_t(m_random.bounded(int(i) + 1))]);
    }

    // A moment the app stamped itself on `day`: two in three keep their microseconds, the
    // rest stop at milliseconds as older versions wrote them.
    DateTime stamp(QDate day, int fromHour, int toHour)
    {
        // The last second before toHour is the latest possible: hours 7 to 23 give 25200 to 82799,
        // which is 07:00:00 to 22:59:59. It is held in 64 bits because its count of microseconds
        // would overflow an int.
        const qint64 second = between(fromHour * 3600, toHour * 3600 - 1);
        // A draw of 417 in the second branch becomes 417000, a whole number of milliseconds.
        const qint64 micro = chance(67) ? between(0, 999999) : qint64(between(0, 999)) * 1000;
        return DateTime::fromWallClock(day, second * usecPerSecond + micro);
    }

    // A date picked in the app: midnight, or 09:00 now and then.
    DateTime planned(QDate day) { return chance(80) ? DateTime(day) : DateTime(day, 9); }

private:
    QRandomGenerator m_random;
};

// Deals a list's templates in shuffled rounds, every one once before any repeats.
template <typename T, size_t N>
class Deck {
public:
    // Both the table and the dice are kept by reference and must outlive the deck. No draw is made
    // here, so constructing a deck does not disturb the sequence.
    Deck(const T (&items)[N], Dice &dice) : m_items(items), m_dice(dice)
    {
        // The shuffle moves these indexes and not the templates, which stay constant and in place.
        for (size_t i = 0; i < N; ++i)
            m_order.push_back(i);
    }

    const T &next()
    {
        // Position 0 means a round is about to start, the first one included. The last template of
        // one round can also come first in the next, so the same one may appear twice running.
        if (m_position == 0)
            m_dice.shuffle(m_order);
        const T &item = m_items[m_order[m_position]];
        // Wraps to 0 after the last index, which triggers the next shuffle. Thirty bills from 28
        // templates use each template once and then two of them again.
        m_position = (m_position + 1) % N;
        return item;
    }

private:
    const T (&m_items)[N];
    Dice &m_dice;
    std::vector<size_t> m_order;
    size_t m_position = 0;
};

// Microsecond-like identifiers, as newId() makes them, counting up from about three years
// before today.
class Ids {
public:
    Ids(const DateTime &today, Dice &dice) : m_dice(dice)
    {
        // For 5 March 2025 this is 20152 - 1095 = 19057 days, which makes a starting value of
        // 1646524800000000.
        const qint64 days = QDate(1970, 1, 1).daysTo(today.date()) - 3 * 365;
        // Both limits have 16 digits, so the starting value has 16 digits even when the given date
        // is far in the past or future.
        m_last = std::clamp(days * DateTime::usecPerDay, qint64(1'000'000'000'000'000),
                            qint64(9'000'000'000'000'000));
    }

    QString next()
    {
        // The step is at least 1, so ids from one counter strictly increase and cannot repeat,
        // whichever list they go to.
        m_last += m_dice.between(1, 2500);
        return QString::number(m_last);
    }

private:
    Dice &m_dice;
    qint64 m_last;
};

// The due date `steps` cycles before `date`; one-off items repeat monthly in their history.
QDate stepBack(QDate date, QLatin1StringView recurrence, int steps)
{
    // Callers pass the current date and a growing number of steps instead of stepping from the
    // previous result. That matters for months: from 31 March, one step gives 28 February in a
    // common year but two give 31 January, where chained steps would have stuck at the 28th.
    if (recurrence == QLatin1StringView("weekly"))
        return date.addDays(-7 * steps);
    if (recurrence == QLatin1StringView("fortnightly"))
        return date.addDays(-14 * steps);
    if (recurrence == QLatin1StringView("yearly"))
        return date.addYears(-steps);
    // "monthly" and "none" both end up here, as would a word not listed above.
    return date.addMonths(-steps);
}

// About one cycle in days: how far ahead the current due date may lie, so that every
// earlier cycle, and so all history, falls before today.
int cycleDays(QLatin1StringView recurrence)
{
    // One less than the step in stepBack(): a date at most 6 days ahead lies at least a day in the
    // past once 7 are taken off. The fortnightly 13 against 14 works the same way, and the yearly
    // 330 leaves more room.
    if (recurrence == QLatin1StringView("weekly"))
        return 6;
    if (recurrence == QLatin1StringView("fortnightly"))
        return 13;
    if (recurrence == QLatin1StringView("yearly"))
        return 330;
    return 30;
}

// History happened before today, whatever the random offsets say.
QDate beforeToday(QDate day, QDate today)
{
    // Yesterday is the latest answer. A day that is already earlier passes through unchanged.
    return std::min(day, today.addDays(-1));
}

// The tables hold accented letters, long dashes and pound signs as UTF-8, which a Latin-1
// conversion would garble.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// January is at index 0 while QDate counts months from 1, so readers subtract one.
const char *const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// --- Bills ---

struct BillTemplate {
    const char *name;
    const char *category;
    // In pounds, both ends possible. Equal values make a fixed price.
    double low, high;
    // Must be a word that stepBack() and cycleDays() compare against, or the item is treated as
    // monthly. It is also stored in the record as it stands.
    const char *recurrence;
    bool varies;  // each payment differs, as metered bills do
};

// The deck takes its length from this array, so a row can be added without touching other code,
// though doing so changes what a given seed produces.
constexpr BillTemplate billTemplates[] = {
    {"Council tax", "Utilities", 118.00, 265.00, "monthly", false},
    {"Netflix", "Subscriptions", 10.99, 10.99, "monthly", false},
    {"British Gas", "Utilities", 48.00, 185.00, "monthly", true},
    {"Octopus Energy", "Utilities", 62.00, 210.00, "monthly", true},
    {"Thames Water", "Utilities", 28.00, 61.00, "monthly", false},
    {"Rent", "Housing", 795.00, 1850.00, "monthly", false},
    {"Mortgage", "Housing", 640.00, 1725.00, "monthly", false},
    {"BT Broadband", "Utilities", 27.99, 54.99, "monthly", false},
    {"Spotify Premium", "Subscriptions", 11.99, 11.99, "monthly", false},
    {"Amazon Prime", "Subscriptions", 95.00, 95.00, "yearly", false},
    {"Disney+", "Subscriptions", 7.99, 7.99, "monthly", false},
    {"Car insurance", "Insurance", 385.00, 1140.00, "yearly", false},
    {"Home insurance", "Insurance", 14.50, 36.80, "monthly", false},
    {"Life insurance", "Insurance", 9.50, 32.00, "monthly", false},
    {"TV Licence", "Utilities", 169.50, 169.50, "yearly", false},
    {"Vodafone phone contract", "Subscriptions", 12.00, 46.00, "monthly", false},
    {"PureGym", "Health", 21.99, 34.99, "monthly", false},
    {"Car finance", "Finance", 185.00, 415.00, "monthly", false},
    {"Barclaycard", "Finance", 50.00, 420.00, "monthly", true},
    {"Cleaner", "Housing", 45.00, 60.00, "weekly", false},
    {"Childminder", "Personal", 180.00, 320.00, "weekly", true},
    {"Dog walker", "Personal", 24.00, 40.00, "fortnightly", false},
    {"Gardener", "Housing", 35.00, 70.00, "fortnightly", false},
    {"Parking permit", "Transport", 80.00, 180.00, "yearly", false},
    {"Train season ticket", "Transport", 3400.00, 5600.00, "yearly", false},
    {"Boiler repair", "Housing", 95.00, 340.00, "none", false},
    {"Dentist treatment", "Health", 26.80, 319.10, "none", false},
    {"Vet bill", "Other", 45.00, 260.00, "none", true},
};

// The empty list is a choice like the others, so some bills end up with no warning days at all.
const QList<int> billWarnings[] = {{7, 3, 0}, {1, 0}, {0}, {14, 7, 1}, {}};

// The current due date is settled first and the payments are then counted back from it, so past
// and present cycles share one schedule. A history of 0 leaves the payment list empty.
Bill makeBill(Dice &dice, Ids &ids, const BillTemplate &t, int history, QDate today)
{
    // Only a view of the characters. That is enough because the tables are filled from string
    // literals, which last as long as the program.
    const QLatin1StringView recurrence(t.recurrence);
    Bill bill;
    bill.id = ids.next();
    bill.name = text(t.name);
    bill.amount = dice.pennies(t.low, t.high);
    const int cycle = cycleDays(recurrence);
    // The lower limit keeps a late bill from being more than one cycle behind: a weekly one falls
    // within -6 to 6 days of today, a monthly one within -25 to 30 and a yearly one within -25 to
    // 330.
    bill.dueDate = dice.planned(today.addDays(dice.between(-std::min(25, cycle), cycle)));
    bill.recurrence = recurrence;
    bill.warningDays = dice.chance(50) ? QList<int>{3, 0} : dice.pick(billWarnings);
    bill.category = text(t.category);
    // The test is strict, so a bill due today counts as upcoming and is seldom paid.
    bill.paid = bill.dueDate.date() < today ? dice.chance(85) : dice.chance(10);
    // Counting down puts the oldest payment first: a history of 3 appends the cycles 3, 2 and 1
    // steps back.
    for (int k = history; k >= 1; --k) {
        const QDate due = stepBack(bill.dueDate.date(), recurrence, k);
        BillPayment payment;
        // Takes over the time of day of the current due date, so a bill due at 09:00 has past
        // cycles due at 09:00 too.
        payment.dueDate = DateTime::fromWallClock(due, bill.dueDate.usecOfDay());
        // Paid on the due day or up to four days early, and no later than yesterday.
        payment.paidAt = dice.stamp(beforeToday(due.addDays(-dice.between(0, 4)), today), 7, 23);
        // Only a varying bill draws again here. The others repeat the current amount and leave the
        // dice alone.
        payment.amount = t.varies ? dice.pennies(t.low, t.high) : bill.amount;
        // Payments from before categories were copied onto them have none.
        if (dice.chance(85))
            payment.category = bill.category;
        bill.paymentHistory.append(payment);
    }
    return bill;
}

// --- Income ---

struct IncomeTemplate {
    const char *name;
    const char *category;
    double low, high;
    const char *recurrence;
    bool varies;
};

constexpr IncomeTemplate incomeTemplates[] = {
    {"Salary", "Salary", 1850.00, 4200.00, "monthly", false},
    {"Child Benefit", "Benefits", 102.40, 102.40, "monthly", false},
    {"Freelance design work", "Freelance", 150.00, 1250.00, "none", true},
    {"Rental income — Flat 2", "Rental", 675.00, 1250.00, "monthly", false},
    {"State Pension", "Pension", 221.20, 221.20, "weekly", false},
    {"Workplace pension", "Pension", 540.00, 1380.00, "monthly", false},
    {"Dividends", "Investments", 40.00, 620.00, "yearly", true},
    {"eBay sales", "Other income", 6.00, 140.00, "none", true},
    {"Universal Credit", "Benefits", 311.68, 1120.00, "monthly", true},
    {"Bar shifts", "Salary", 180.00, 420.00, "weekly", true},
    {"Maths tutoring", "Freelance", 35.00, 90.00, "fortnightly", true},
    {"HMRC tax refund", "Other income", 48.00, 760.00, "none", false},
    {"Lodger", "Rental", 450.00, 700.00, "monthly", false},
};

const QList<int> incomeWarnings[] = {{0}, {}, {3, 1, 0}, {2, 0}};

// Works like makeBill(), with the receipts counted back from the next date. Each receipt takes an
// id of its own, so the ids of two neighbouring sources lie further apart the longer the history
// is.
IncomeSource makeIncome(Dice &dice, Ids &ids, const IncomeTemplate &t, int history, QDate today)
{
    const QLatin1StringView recurrence(t.recurrence);
    IncomeSource source;
    source.id = ids.next();
    source.name = text(t.name);
    source.amount = dice.pennies(t.low, t.high);
    // Starts at today, so unlike a bill a source is never overdue: a weekly one falls 0 to 6 days
    // ahead.
    source.nextDate = dice.planned(today.addDays(dice.between(0, cycleDays(recurrence))));
    source.recurrence = recurrence;
    source.category = text(t.category);
    // Three in five keep whatever a new IncomeSource starts with. This is not the same as picking
    // the empty list, which sets it explicitly.
    if (!dice.chance(60))
        source.warningDays = dice.pick(incomeWarnings);
    for (int k = history; k >= 1; --k) {
        IncomeReceipt receipt;
        receipt.id = ids.next();
        const QDate cycle = stepBack(source.nextDate.date(), recurrence, k);
        // Built from the date alone, so a cycle is at midnight even when the next date is at
        // 09:00.
        receipt.cycleDate = DateTime(cycle);
        // Money arrives on the cycle's day or the day after, held back to yesterday at the latest.
        receipt.receivedAt = dice.stamp(beforeToday(cycle.addDays(dice.between(0, 1)), today), 6, 22);
        receipt.amount = t.varies ? dice.pennies(t.low, t.high) : source.amount;
        // Present on each receipt, whereas some bill payments go without a category.
        receipt.category = source.category;
        source.receipts.append(receipt);
    }
    source.active = dice.chance(90);
    return source;
}

// --- Daily expenses ---

struct ExpenseTemplate {
    const char *description;
    const char *category;
    double low, high;
};

constexpr ExpenseTemplate expenseTemplates[] = {
    {"Tesco Express", "Food & Dining", 3.20, 28.50},
    {"Sainsbury's big shop", "Food & Dining", 62.00, 145.00},
    {"Greggs", "Food & Dining", 1.25, 7.80},
    {"Pret A Manger", "Food & Dining", 4.10, 12.60},
    {"Deliveroo", "Food & Dining", 16.00, 42.00},
    {"Caffè Nero", "Food & Dining", 2.95, 8.40},
    {"Fish and chips", "Food & Dining", 9.50, 27.00},
    {"Aldi", "Food & Dining", 18.00, 74.00},
    {"Shell petrol", "Transport", 35.00, 85.00},
    {"TfL Oyster top-up", "Transport", 10.00, 40.00},
    {"Train to Manchester", "Transport", 28.40, 96.00},
    {"Uber", "Transport", 7.20, 32.50},
    {"NCP car park", "Transport", 4.50, 22.00},
    {"Amazon order", "Shopping", 6.99, 89.99},
    {"Argos", "Shopping", 9.99, 149.99},
    {"Primark", "Shopping", 4.00, 55.00},
    {"IKEA", "Shopping", 12.00, 240.00},
    {"Screwfix", "Shopping", 5.49, 68.00},
    {"Vue cinema", "Entertainment", 8.99, 34.00},
    {"Pub with friends", "Entertainment", 12.00, 48.00},
    {"Concert tickets", "Entertainment", 35.00, 120.00},
    {"Boots pharmacy", "Health", 3.50, 24.00},
    {"Prescription charge", "Health", 9.90, 9.90},
    {"Haircut", "Personal", 14.00, 45.00},
    {"Birthday present", "Personal", 15.00, 60.00},
    {"School trip", "Education", 8.00, 35.00},
    {"Charity donation", "Other", 5.00, 25.00},
    {"Dry cleaning", "Other", 7.50, 19.00},
};

const char *const expenseNotes[] = {"Split with Sam", "Work expense — claim back", "Paid cash", "Birthday treat",
                                    "Used a voucher for £5 off"};

// Each expense is a single event with no history. Dates are drawn independently, so the list is
// not in date order even though its ids rise.
DailyExpense makeExpense(Dice &dice, Ids &ids, const ExpenseTemplate &t, QDate today)
{
    DailyExpense expense;
    expense.id = ids.next();
    expense.description = text(t.description);
    expense.amount = dice.pennies(t.low, t.high);
    // At least one day back, so no expense falls on today or later and no cap is needed.
    expense.date = dice.stamp(today.addDays(-dice.between(1, 365)), 7, 22);
    expense.category = text(t.category);
    if (dice.chance(20))
        expense.notes = text(dice.pick(expenseNotes));
    return expense;
}

// --- Savings goals ---

struct SavingsTemplate {
    const char *name;
    int low, high;  // target, in pounds
};

constexpr SavingsTemplate savingsTemplates[] = {
    {"Emergency fund", 3000, 10000},  {"Summer holiday in Portugal", 1200, 3500},
    {"House deposit", 15000, 40000},  {"New car", 4000, 12000},
    {"Wedding", 8000, 20000},         {"Christmas presents", 300, 900},
    {"New laptop", 700, 1800},        {"Kitchen refit", 6000, 15000},
    {"Driving lessons", 900, 1800},   {"Stocks & Shares ISA", 2000, 20000},
    {"Garden office", 5000, 12000},   {"Rainy day pot", 500, 2000},
};

SavingsGoal makeGoal(Dice &dice, Ids &ids, const SavingsTemplate &t, int history, QDate today)
{
    SavingsGoal goal;
    goal.id = ids.next();
    goal.name = text(t.name);
    // Draws a count of fifties, so targets are round figures: 1200 to 3500 becomes 24 to 70
    // fifties. The division is whole-number, so bounds in the table should be multiples of 50;
    // 1225 would count as 1200.
    goal.targetAmount = dice.between(t.low / 50, t.high / 50) * 50.0;
    // About a third of the goals are left without a target date.
    if (dice.chance(65))
        goal.targetDate = DateTime(today.addMonths(dice.between(2, 36)));
    qint64 savedPence = 0;  // summed in pence so the total carries no rounding noise
    for (int k = history; k >= 1; --k) {
        SavingsContribution contribution;
        contribution.id = ids.next();
        // The shift of up to three days cannot reach today or swap neighbours: a month is at least
        // 28 days, so the newest contribution is at least 25 days old and two in a row are at
        // least 22 days apart.
        contribution.date = dice.stamp(today.addMonths(-k).addDays(dice.between(-3, 3)), 7, 22);
        // Three in five are round sums, 25 to 500 in steps of 25; the rest are odd amounts to the
        // penny.
        contribution.amount = dice.chance(60) ? dice.between(1, 20) * 25.0 : dice.pennies(5.00, 300.00);
        // Turns the amount back into the whole pence it came from, for example 12.99 into 1299.
        savedPence += qRound64(contribution.amount * 100);
        goal.contributions.append(contribution);
    }
    // Equals the sum of the contributions, and is 0 without any. It is not capped, so a long
    // history can take a goal past its target.
    goal.currentAmount = double(savedPence) / 100;
    return goal;
}

// --- Vehicles ---

const char *const makeModels[] = {"Ford Fiesta",         "Vauxhall Corsa",       "Volkswagen Golf", "Nissan Qashqai",
                                  "Toyota Yaris Hybrid", "BMW 3 Series",         "Kia Sportage",    "Tesla Model 3",
                                  "MINI Cooper",         "Škoda Octavia Estate", "Honda Jazz",      "Peugeot 208",
                                  "Land Rover Defender", "Ford Transit Custom"};

const char *const nicknames[] = {"Family car", "Mum's car", "The van", "Work car", "Little runabout", "Weekend car"};

struct ServiceTemplate {
    const char *description;
    double low, high;
};

constexpr ServiceTemplate serviceTemplates[] = {
    {"Annual service", 149.00, 329.00},
    {"MOT test", 54.85, 54.85},
    {"Full service and MOT", 199.00, 389.00},
    {"Two new front tyres", 120.00, 260.00},
    {"Front brake pads and discs", 180.00, 390.00},
    {"Wiper blades", 18.99, 32.00},
    {"New battery", 95.00, 210.00},
    {"Air-con regas", 49.00, 89.00},
    {"Cambelt and water pump", 380.00, 720.00},
    {"Puncture repair", 20.00, 35.00},
};

const char *const serviceNotes[] = {"Kwik Fit", "Main dealer", "Advisory: rear tyres at 3 mm", "Halfords Autocentre",
                                    "Mobile mechanic — paid cash"};

const QList<int> vehicleWarnings[] = {{14, 1, 0}, {60, 30, 7, 0}, {7, 0}, {}};

// AB12 CDE: a two-letter area, the age identifier (March or September of 2001-2024), and
// three letters without I or Q.
QString registration(Dice &dice)
{
    // sizeof counts the closing zero byte, so the last letter is at sizeof - 2. This string has 19
    // letters and a size of 20, which makes 18 the highest index drawn.
    static constexpr char area[] = "ABCDEFGHKLMNOPRSVWY";
    static constexpr char serial[] = "ABCDEFGHJKLMNOPRSTUVWXYZ";
    const int year = dice.between(1, 24);
    // March plates carry the year itself and September plates the year plus 50, so 2024 gives 24
    // or 74.
    const int age = dice.chance(50) ? year : year + 50;
    QString plate;
    plate += QLatin1Char(area[dice.between(0, int(sizeof area) - 2)]);
    plate += QLatin1Char(area[dice.between(0, int(sizeof area) - 2)]);
    // Padded to two digits, so 2003 reads 03, and followed by the gap in the middle of the plate.
    plate += QString::asprintf("%02d ", age);
    for (int i = 0; i < 3; ++i)
        plate += QLatin1Char(serial[dice.between(0, int(sizeof serial) - 2)]);
    return plate;
}

// Today and the current mileage are the fixed ends from which the service history is worked out,
// so both must be known before the entries are made.
Vehicle makeVehicle(Dice &dice, Ids &ids, const char *makeModel, int history, QDate today)
{
    Vehicle vehicle;
    vehicle.id = ids.next();
    // The other three in five have an empty name and are told apart by their make and model.
    vehicle.name = dice.chance(40) ? text(dice.pick(nicknames)) : QString();
    vehicle.makeModel = text(makeModel);
    vehicle.registration = registration(dice);
    vehicle.mileage = dice.between(6000, 128000);
    for (std::optional<DateTime> *due :
         {&vehicle.motDue, &vehicle.taxDue, &vehicle.insuranceDue, &vehicle.serviceDue}) {
        // Each of the four dates is decided on its own, so a vehicle may have all of them or none.
        // The range starts two weeks back so that some are already overdue.
        if (dice.chance(75))
            *due = DateTime(today.addDays(dice.between(-14, 365)));
    }
    // A multiple of 500 that is always more than 500 miles ahead. At 41,730 miles the division
    // gives 83, so the result runs from 85 * 500 = 42,500 to 107 * 500 = 53,500.
    if (dice.chance(50))
        vehicle.serviceDueMileage = (vehicle.mileage / 500 + dice.between(2, 24)) * 500;
    if (!dice.chance(60))
        vehicle.warningDays = dice.pick(vehicleWarnings);

    // Walked back from today and the current mileage, so both only grow along the history;
    // the steps are sized so that even a nearly new car stays above zero miles.
    std::vector<QDate> days(static_cast<size_t>(history));
    std::vector<qint64> miles(static_cast<size_t>(history));
    // An even share of the mileage per entry, kept between 300 and 11,000. The + 1 leaves some
    // miles from before the first entry and avoids dividing by zero without a history. For 60,000
    // miles and 50 entries the share is 1,176, so even 50 full steps use only 58,800.
    const int mostMiles = int(std::min<qint64>(11000, std::max<qint64>(300, vehicle.mileage / (history + 1))));
    QDate day = today;
    qint64 mileage = vehicle.mileage;
    // Fills the arrays from the back, so the newest entry gets the last index. It lies at least
    // 120 days before today, which is why no cap is applied.
    for (int i = history - 1; i >= 0; --i) {
        day = day.addDays(-dice.between(120, 420));
        // The minimum share of 300 can add up to more than a low mileage over a long history, as
        // with 6,000 miles and 50 entries. From there the figure stays at 0 instead of going
        // negative.
        mileage = std::max<qint64>(0, mileage - dice.between(mostMiles / 3, mostMiles));
        days[size_t(i)] = day;
        miles[size_t(i)] = mileage;
    }
    // A second pass in forward order, so that entries are appended oldest first and their ids rise
    // with their dates.
    for (int i = 0; i < history; ++i) {
        // Picked freely and not dealt from a deck, so the same job can recur within one history.
        const ServiceTemplate &t = dice.pick(serviceTemplates);
        ServiceEntry entry;
        entry.id = ids.next();
        entry.date = dice.stamp(days[size_t(i)], 8, 18);
        entry.description = text(t.description);
        entry.cost = dice.pennies(t.low, t.high);
        entry.mileage = miles[size_t(i)];
        if (dice.chance(50))
            entry.notes = text(dice.pick(serviceNotes));
        vehicle.serviceEntries.append(entry);
    }
    return vehicle;
}

// --- Documents ---

struct DocumentTemplate {
    const char *name;
    const char *extension;
    // At 0 the document never gets an expiry date and expiryYears goes unread.
    int expiryPercent;
    int expiryYears;  // how far ahead an expiry may lie
    bool dated;       // one of a series, told apart by month and year
};

constexpr DocumentTemplate documentTemplates[] = {
    {"Passport", "pdf", 100, 10, false},
    {"Driving licence", "jpg", 100, 10, false},
    {"Car insurance policy", "pdf", 100, 1, false},
    {"Home insurance policy", "pdf", 100, 1, false},
    {"Tenancy agreement", "pdf", 70, 1, false},
    {"Mortgage statement", "pdf", 0, 0, true},
    {"Boiler warranty", "pdf", 90, 5, false},
    {"Washing machine receipt", "jpg", 0, 0, false},
    {"MOT certificate", "pdf", 100, 1, false},
    {"Employment contract", "docx", 0, 0, false},
    {"Payslip", "pdf", 0, 0, true},
    {"P60", "pdf", 0, 0, false},
    {"Flight booking to Lisbon", "pdf", 0, 0, false},
    {"Hotel booking — Edinburgh", "pdf", 0, 0, false},
    {"Repeat prescription", "png", 60, 1, false},
    {"Bank statement", "pdf", 0, 0, true},
    {"Council tax bill", "pdf", 0, 0, false},
    {"TV warranty", "pdf", 90, 3, false},
    {"Birth certificate", "jpg", 0, 0, false},
    {"Vet vaccination card", "jpg", 80, 1, false},
};

const char *const documentTags[] = {"important", "tax", "car", "home", "travel", "kids", "renewal", "original"};
const char *const documentNotes[] = {"Original in the filing cabinet", "Scanned copy", "Renewal reminder set",
                                     "Reference 8841 2210"};
const QList<int> documentWarnings[] = {{60, 30, 7, 0}, {14, 0}, {}};

// These folders serve only as text in the records; no file is created or opened here.
const QLatin1StringView vaultFolder("/home/sam/.local/share/orbitra/vault");
const QLatin1StringView linkedFolder("/home/sam/Documents");

// The order of steps matters: the day it was added gives the month in the name and limits when it
// was last opened, and the finished name feeds the path and the category.
OrbitraDocument makeDocument(Dice &dice, Ids &ids, const DocumentTemplate &t, QDate today)
{
    OrbitraDocument document;
    document.id = ids.next();
    document.addedAt = dice.stamp(today.addDays(-dice.between(1, 1100)), 7, 23);
    document.name = text(t.name);
    if (t.dated) {
        // A statement covers the month before it was filed. One added in January 2025 is named for
        // December 2024, as addMonths() carries the year back too.
        const QDate month = document.addedAt.date().addMonths(-1);
        document.name += QStringLiteral(" %1 %2").arg(text(monthNames[month.month() - 1])).arg(month.year());
    }
    // Most files are copied into the vault under their identifier; the rest are linked
    // where the user keeps them.
    document.managed = dice.chance(80);
    const QString extension = text(t.extension);
    // A managed path is built from the id and so is unique. A linked one is built from the name,
    // so two linked documents with the same name share a path.
    document.path = document.managed
                            ? QStringLiteral("%1/%2.%3").arg(vaultFolder, document.id, extension)
                            : QStringLiteral("%1/%2.%3").arg(linkedFolder, document.name, extension);
    document.category = inferDocumentCategory(document.name);
    if (dice.chance(25))
        document.notes = text(dice.pick(documentNotes));
    // Draws up to three tags and drops repeats, so a document may end up with fewer than were
    // drawn.
    for (int n = dice.between(0, 3); n > 0; --n) {
        const QString tag = text(dice.pick(documentTags));
        if (!document.tags.contains(tag))
            document.tags.append(tag);
    }
    document.favorite = dice.chance(15);
    // A percentage of 0 ends the test before a draw is made. Otherwise the date lies between 30
    // days ago and the template's limit, 3650 days ahead for 10 years.
    if (t.expiryPercent > 0 && dice.chance(t.expiryPercent))
        document.expiryDate = DateTime(today.addDays(dice.between(-30, t.expiryYears * 365)));
    if (!dice.chance(70))
        document.warningDays = dice.pick(documentWarnings);
    // The offset runs from the day it was added up to today, and today becomes yesterday. As a
    // document is added yesterday at the latest, that cap never moves the opening to a day before
    // the adding.
    if (dice.chance(40))
        document.lastOpenedAt =
                dice.stamp(beforeToday(document.addedAt.date().addDays(
                                               dice.between(0, int(document.addedAt.date().daysTo(today)))),
                                       today),
                           7, 23);
    return document;
}

// --- Reminders ---

struct ReminderTemplate {
    const char *title;
    const char *category;
    const char *location;  // empty for a task
    bool allDay;
    const char *recurrence;
};

constexpr ReminderTemplate reminderTemplates[] = {
    {"Dentist check-up", "Health", "Smile Dental, 14 High Street", false, "none"},
    {"GP appointment", "Health", "Riverside Surgery", false, "none"},
    {"Parents' evening", "Family", "St Mary's Primary School", false, "none"},
    {"Haircut", "Personal", "Barber's on King Street", false, "monthly"},
    {"Car MOT", "Vehicle", "Kwik Fit, Station Road", false, "yearly"},
    {"Vet booster jab", "Family", "Village Vets", false, "yearly"},
    {"Eye test", "Health", "Specsavers, Market Square", false, "none"},
    {"Team dinner", "Work", "Dishoom, Covent Garden", false, "none"},
    {"Swimming lessons", "Family", "Leisure centre", false, "weekly"},
    {"Five-a-side football", "Personal", "Powerleague", false, "weekly"},
    {"Boiler service visit", "Home", "", false, "yearly"},
    {"Bins out", "Home", "", false, "weekly"},
    {"Water the plants", "Home", "", false, "daily"},
    {"Renew passport", "Personal", "", true, "none"},
    {"Mum's birthday", "Family", "", true, "yearly"},
    {"Submit self-assessment tax return", "Personal", "", true, "none"},
    {"Pay the window cleaner", "Home", "", false, "monthly"},
    {"Order school uniform", "Family", "", true, "none"},
    {"Check tyre pressures", "Vehicle", "", false, "monthly"},
    {"Call the council about the parking permit", "Home", "", false, "none"},
    {"Cancel free trial", "Personal", "", false, "none"},
};

// In minutes: 1440 is one day and 10080 one week. All-day reminders have their own table because
// theirs count from midnight.
const QList<int> allDayWarnings[] = {{1440}, {10080, 1440}, {0}, {}};
const QList<int> timedWarnings[] = {{1440, 60}, {30}, {15, 0}, {120}, {}};
const char *const reminderNotes[] = {"Bring the referral letter", "Ask about the repeat prescription",
                                     "Booking ref 4471-22", "Take the blue folder", "Café afterwards?"};

OrbitraReminder makeReminder(Dice &dice, Ids &ids, const ReminderTemplate &t, QDate today)
{
    OrbitraReminder reminder;
    reminder.id = ids.next();
    reminder.title = text(t.title);
    const QDate day = today.addDays(dice.between(-30, 90));
    reminder.allDay = t.allDay;
    // An all-day reminder always takes a list from its own table, while half of the timed ones
    // keep what a new OrbitraReminder starts with.
    if (t.allDay) {
        reminder.when = DateTime(day);
        reminder.warningMinutes = dice.pick(allDayWarnings);
    } else {
        // On a quarter hour from 08:00 to 19:45.
        reminder.when = DateTime(day, dice.between(8, 19), 15 * dice.between(0, 3));
        if (!dice.chance(50))
            reminder.warningMinutes = dice.pick(timedWarnings);
    }
    // Today counts as not yet past, so few of its reminders are done.
    reminder.done = day < today ? dice.chance(80) : dice.chance(5);
    reminder.category = text(t.category);
    reminder.location = text(t.location);
    if (dice.chance(25))
        reminder.notes = text(dice.pick(reminderNotes));
    reminder.recurrence = text(t.recurrence);
    return reminder;
}

}  // namespace

// Each of the seven lists gets recordsPerList records; historyPerRecord applies to bills, income,
// goals and vehicles. Negative sizes count as 0. Only the date of `today` is used, so its time of
// day has no effect on the result.
StoreData generateHousehold(int recordsPerList, int historyPerRecord, quint32 seed, const DateTime &today)
{
    // Checked first, because each date and the first id are reckoned from this day.
    if (today.isNull())
        throw std::invalid_argument("generateHousehold: today must be a date");
    const int count = std::max(0, recordsPerList);
    const int history = std::max(0, historyPerRecord);
    const QDate day = today.date();
    // Declared before the id counter and the decks, which keep references to it.
    Dice dice(seed);
    Ids ids(today, dice);
    StoreData data;

    Deck bills(billTemplates, dice);
    Deck incomes(incomeTemplates, dice);
    Deck expenses(expenseTemplates, dice);
    Deck goals(savingsTemplates, dice);
    Deck vehicles(makeModels, dice);
    Deck documents(documentTemplates, dice);
    Deck reminders(reminderTemplates, dice);
    data.bills.reserve(count);
    data.incomeSources.reserve(count);
    data.expenses.reserve(count);
    data.savingsGoals.reserve(count);
    data.vehicles.reserve(count);
    data.documents.reserve(count);
    data.reminders.reserve(count);
    // Each list is finished before the next begins, so every id among the bills is lower than
    // those in the lists that follow. A different count or history therefore also changes the
    // contents of the later lists.
    for (int i = 0; i < count; ++i)
        data.bills.append(makeBill(dice, ids, bills.next(), history, day));
    for (int i = 0; i < count; ++i)
        data.incomeSources.append(makeIncome(dice, ids, incomes.next(), history, day));
    for (int i = 0; i < count; ++i)
        data.expenses.append(makeExpense(dice, ids, expenses.next(), day));
    for (int i = 0; i < count; ++i)
        data.savingsGoals.append(makeGoal(dice, ids, goals.next(), history, day));
    for (int i = 0; i < count; ++i)
        data.vehicles.append(makeVehicle(dice, ids, vehicles.next(), history, day));
    for (int i = 0; i < count; ++i)
        data.documents.append(makeDocument(dice, ids, documents.next(), day));
    for (int i = 0; i < count; ++i)
        data.reminders.append(makeReminder(dice, ids, reminders.next(), day));
    // A round hundred from 1500 to 4500. An empty household gets 0 without a draw.
    data.monthlyBudget = count > 0 ? dice.between(15, 45) * 100.0 : 0;
    return data;
}

}  // namespace orbitra
