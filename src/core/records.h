#pragma once

#include "core/datetime.h"
#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace orbitra {

// Records are plain values with public fields. The store never changes one in place: a change
// replaces it by a changed copy (often made with copyWith) at the same position. An editor
// keeps a working copy of its own and changes its fields until it saves. fromJson throws
// RecordError for a record that cannot be read; toJson writes the keys in the stored order.
//
// Each stored record keeps in `extra` the members of its object that this version does not
// read (written by a newer one), in their order, and writes them back after its own keys:
// data is never lost by saving it with an older version. `extra` is null when there are
// none, as for every record built in code; copyWith keeps it, == compares it. (Its {}
// lets records be brace-built from their other fields without a missing-field warning.)

// An imported movement names where it came from, so that the same bank transaction is
// never added twice: the bank's transaction id (or, when the file has none, "hash:" and a
// hash of its day, amount and name) and the account as the file names it. Both are empty
// for a movement entered by hand, and then not stored at all.
struct ImportOrigin {
    QString id;
    QString account;

    bool isEmpty() const { return id.isEmpty() && account.isEmpty(); }
    friend bool operator==(const ImportOrigin &, const ImportOrigin &) = default;
};

struct BillPayment {
    DateTime paidAt;
    DateTime dueDate;
    double amount = 0;
    std::optional<QString> category;
    ImportOrigin origin{};

    Json extra{};  // see above

    Json toJson() const;
    static BillPayment fromJson(const Json &object);
    friend bool operator==(const BillPayment &, const BillPayment &) = default;
};

struct Bill {
    QString id;
    QString name;
    double amount = 0;
    DateTime dueDate;
    QString recurrence = QStringLiteral("monthly");
    QList<int> warningDays = {3, 0};
    QList<BillPayment> paymentHistory;
    QString category;
    bool paid = false;

    bool recurring() const { return recurrence != QLatin1String("none"); }

    struct Changes {
        std::optional<QString> name{};
        std::optional<double> amount{};
        std::optional<DateTime> dueDate{};
        std::optional<QString> recurrence{};
        std::optional<QList<int>> warningDays{};
        std::optional<QList<BillPayment>> paymentHistory{};
        std::optional<QString> category{};
    };
    Bill copyWith(bool paid, const Changes &changes) const;
    Bill copyWith(bool paid) const;

    Json extra{};  // see above

    Json toJson() const;
    static Bill fromJson(const Json &object);
    friend bool operator==(const Bill &, const Bill &) = default;
};

// An unpaid bill whose due day is before today's: the one test behind every "Overdue" that
// Home, Money and the Calendar show for a bill. A bill due today is not overdue yet.
bool billOverdue(const Bill &bill, const DateTime &now);

struct IncomeReceipt {
    QString id;
    DateTime receivedAt;
    DateTime cycleDate;
    double amount = 0;
    QString category = QStringLiteral("Other income");
    ImportOrigin origin{};

    Json extra{};  // see above

    Json toJson() const;
    static IncomeReceipt fromJson(const Json &object);
    friend bool operator==(const IncomeReceipt &, const IncomeReceipt &) = default;
};

struct IncomeSource {
    QString id;
    QString name = QStringLiteral("Income");
    double amount = 0;
    DateTime nextDate;
    QString recurrence = QStringLiteral("monthly");
    QString category = QStringLiteral("Other income");
    QList<int> warningDays = {1, 0};
    QList<IncomeReceipt> receipts;
    bool active = true;

    bool recurring() const { return recurrence != QLatin1String("none"); }

    struct Changes {
        std::optional<bool> active{};
        std::optional<DateTime> nextDate{};
        std::optional<QList<IncomeReceipt>> receipts{};
    };
    IncomeSource copyWith(const Changes &changes) const;

    Json extra{};  // see above

    Json toJson() const;
    static IncomeSource fromJson(const Json &object);
    friend bool operator==(const IncomeSource &, const IncomeSource &) = default;
};

struct DailyExpense {
    QString id;
    QString description = QStringLiteral("Expense");
    double amount = 0;
    DateTime date;
    QString category = QStringLiteral("Other");
    QString notes;
    ImportOrigin origin{};

    Json extra{};  // see above

    Json toJson() const;
    static DailyExpense fromJson(const Json &object);
    friend bool operator==(const DailyExpense &, const DailyExpense &) = default;
};

struct SavingsContribution {
    QString id;
    DateTime date;
    double amount = 0;

    Json extra{};  // see above

    Json toJson() const;
    static SavingsContribution fromJson(const Json &object);
    friend bool operator==(const SavingsContribution &, const SavingsContribution &) = default;
};

struct SavingsGoal {
    QString id;
    QString name = QStringLiteral("Savings goal");
    double targetAmount = 0;
    double currentAmount = 0;
    std::optional<DateTime> targetDate;
    QList<SavingsContribution> contributions;

    struct Changes {
        std::optional<QList<SavingsContribution>> contributions{};
        std::optional<double> currentAmount{};
    };
    SavingsGoal copyWith(const Changes &changes) const;

    Json extra{};  // see above

    Json toJson() const;
    static SavingsGoal fromJson(const Json &object);
    friend bool operator==(const SavingsGoal &, const SavingsGoal &) = default;
};

// A monthly spending limit for one category. The two moments say when this month's spending
// was first seen past 80% and past all of the limit while notifications were on: each warning
// is given once, and a moment from an earlier month counts for nothing.
struct CategoryBudget {
    QString category;
    double limit = 0;
    std::optional<DateTime> warned80At;
    std::optional<DateTime> warned100At;

    Json extra{};  // see above

    Json toJson() const;
    static CategoryBudget fromJson(const Json &object);
    friend bool operator==(const CategoryBudget &, const CategoryBudget &) = default;
};

struct ServiceEntry {
    QString id;
    DateTime date;
    QString description;
    double cost = 0;
    qint64 mileage = 0;
    QString notes;

    Json extra{};  // see above

    Json toJson() const;
    static ServiceEntry fromJson(const Json &object);
    friend bool operator==(const ServiceEntry &, const ServiceEntry &) = default;
};

// Derived from a vehicle's dates, never stored.
struct VehicleDeadline {
    QString label;  // "MOT", "Tax", "Insurance" or "Service"
    DateTime date;
    QString icon;   // Material icon name

    friend bool operator==(const VehicleDeadline &, const VehicleDeadline &) = default;
};

// "3d overdue", "Due today", "Tomorrow", "12d".
QString statusForDays(int days);

// A deadline (or the service mileage) that needs attention, derived and never stored.
struct VehicleAlert {
    QString vehicleId;
    QString vehicleName;
    QString label;
    DateTime date;
    QString icon;
    int daysLeft = 0;
    std::optional<QString> statusOverride;

    QString statusText() const { return statusOverride ? *statusOverride : statusForDays(daysLeft); }
    friend bool operator==(const VehicleAlert &, const VehicleAlert &) = default;
};

struct Vehicle {
    QString id;
    QString name;
    QString makeModel = QStringLiteral("Vehicle");
    QString registration;
    qint64 mileage = 0;
    std::optional<DateTime> motDue;
    std::optional<DateTime> taxDue;
    std::optional<DateTime> insuranceDue;
    std::optional<DateTime> serviceDue;
    std::optional<qint64> serviceDueMileage;
    // A copy of one shared list: GCC 12 misreads the initializer list's copy, inlined into
    // Vehicle{}, as reading uninitialised memory (-Wmaybe-uninitialized).
    QList<int> warningDays = defaultWarningDays();
    QList<ServiceEntry> serviceEntries;

    // The nickname as typed when it has any non-blank character, else the make and model.
    QString displayName() const;
    // One deadline per date that is set (MOT, Tax, Insurance, Service), earliest first; ties
    // keep that order. Past dates stay in (vehicles/vehicledeadlines.cpp).
    QList<VehicleDeadline> deadlines() const;
    std::optional<VehicleDeadline> nextDeadline() const;
    // The same one kind at a time, without making the list: kind 0 to deadlineKindCount - 1 in
    // that order of ties (MOT, Tax, Insurance, Service); its date when set, its label and icon.
    static constexpr int deadlineKindCount = 4;
    const std::optional<DateTime> &deadlineDate(int kind) const;
    static const QString &deadlineLabel(int kind);
    static const QString &deadlineIcon(int kind);

    Vehicle copyWith(qint64 mileage, const std::optional<QList<ServiceEntry>> &serviceEntries = std::nullopt) const;

    Json extra{};  // see above

    Json toJson() const;
    static Vehicle fromJson(const Json &object);
    static const QList<int> &defaultWarningDays();
    friend bool operator==(const Vehicle &, const Vehicle &) = default;
};

struct OrbitraDocument {
    QString id;
    QString name;
    QString path;
    DateTime addedAt;
    QString category;
    QString notes;
    QList<QString> tags;
    bool favorite = false;
    std::optional<DateTime> expiryDate;
    QList<int> warningDays = {30, 7, 0};
    bool managed = false;
    std::optional<DateTime> lastOpenedAt;

    struct Changes {
        std::optional<bool> favorite{};
        std::optional<DateTime> lastOpenedAt{};
        std::optional<bool> managed{};
        std::optional<QString> path{};
    };
    OrbitraDocument copyWith(const Changes &changes) const;

    Json extra{};  // see above

    Json toJson() const;
    static OrbitraDocument fromJson(const Json &object);
    friend bool operator==(const OrbitraDocument &, const OrbitraDocument &) = default;
};

struct OrbitraReminder {
    QString id;
    QString title;
    DateTime when;
    QList<int> warningMinutes = {60};
    bool done = false;
    QString category = QStringLiteral("Personal");
    QString location;
    QString notes;
    bool allDay = false;
    QString recurrence = QStringLiteral("none");
    // Optional members, written only when set; an item without them reads and behaves as
    // before. `end`: when a timed item ends, or the last day of an all-day one. `repeat`: the
    // structured rule (core/repeatrule.h); `recurrence` then holds the old text nearest to it,
    // for older versions.
    std::optional<DateTime> end;
    QString repeat;

    struct Changes {
        std::optional<QString> title{};
        std::optional<DateTime> when{};
        std::optional<QList<int>> warningMinutes{};
        std::optional<bool> done{};
        std::optional<QString> category{};
        std::optional<QString> location{};
        std::optional<QString> notes{};
        std::optional<bool> allDay{};
        std::optional<QString> recurrence{};
        std::optional<std::optional<DateTime>> end{};
        std::optional<QString> repeat{};
    };
    OrbitraReminder copyWith(const Changes &changes) const;

    Json extra{};  // see above

    Json toJson() const;
    static OrbitraReminder fromJson(const Json &object);
    friend bool operator==(const OrbitraReminder &, const OrbitraReminder &) = default;
};

// An open calendar item whose time has passed: the one test behind every "Overdue" that Home
// and the Calendar show for an item. One with an end is overdue once its end has passed (an
// all-day one once its last day is over), not while it is going on.
bool reminderOverdue(const OrbitraReminder &reminder, const DateTime &now);

}  // namespace orbitra
