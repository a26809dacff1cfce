#pragma once

#include "core/notificationplanner.h"
#include "core/payload.h"
#include "core/recordlists.h"
#include "core/undohistory.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace orbitra {

class Clock;
class PreferenceStore;

namespace prefkeys {
inline constexpr char darkMode[] = "orbitra_dark_mode";
inline constexpr char notificationsEnabled[] = "orbitra_notifications_enabled";
inline constexpr char onboardingComplete[] = "orbitra_onboarding_complete_v1";
// Whether photos and scanned PDFs are read for their words (on unless switched off).
inline constexpr char readScans[] = "orbitra_read_scans";
// The columns chosen for bank statements in CSV, by header row: a convenience of this device.
inline constexpr char statementCsvMappings[] = "orbitra_statement_csv_mappings";
inline constexpr char data[] = "orbitra_data_v1";
// The identifier of the last restore, written with its records: what tells the next start
// that a restore cut short had reached its commit point.
inline constexpr char lastRestore[] = "orbitra_last_restore";
}  // namespace prefkeys

// Where the commit step finds each kind of record (core/storesteps.h).
template <typename Record> struct RecordSlot;

// What one announcement of the store touched, so that a screen that reads none of it need not
// recompute: one bit per record list, the budget, and the settings beside the records.
enum class StorePart : unsigned {
    Bills = 1u << 0,
    Reminders = 1u << 1,
    Documents = 1u << 2,
    Vehicles = 1u << 3,
    Expenses = 1u << 4,
    IncomeSources = 1u << 5,
    SavingsGoals = 1u << 6,
    Budget = 1u << 7,
    Settings = 1u << 8,  // theme, notifications switch, onboarding
};
Q_DECLARE_FLAGS(StoreParts, StorePart)
Q_DECLARE_OPERATORS_FOR_FLAGS(StoreParts)
inline constexpr StoreParts everyStorePart = StoreParts::fromInt(0x1FF);
// What an edit of the data changed: the lists that no longer share their data with before's,
// and the budget (with the unknown members beside it).
StoreParts partsChangedBetween(const StoreData &before, const StoreData &after);

// Whether a change can move notifications: then the old record's are cancelled before it
// changes, and the plan is made again after the save.
enum class Replan { No, Yes };

// What a restore puts in place of everything: the records, and the display settings a backup
// brings (none: as they are).
struct StoreReplacement {
    StoreData data;
    std::optional<bool> darkMode;
    std::optional<bool> notificationsEnabled;
    QString restoreId;  // written with the records: a restore's commit point
};

// The single owner of every record list and of the preferences: it loads and saves them,
// and announces every change (changed()). Records are replaced by changed copies through
// the one commit step below; each feature folder declares its operations over it.
class OrbitraStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The store is made at start-up")
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY changed)
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled NOTIFY changed)
    Q_PROPERTY(bool readScans READ readScans NOTIFY changed)
    Q_PROPERTY(bool onboardingComplete READ onboardingComplete NOTIFY changed)
    Q_PROPERTY(double monthlyBudget READ monthlyBudget NOTIFY changed)
    // Why the last write of the preferences failed; empty once a later one succeeds.
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveStateChanged)
    // Why nothing can be saved at all this run (stored data that could neither be read nor set
    // aside); empty when saving works.
    Q_PROPERTY(QString readOnlyReason READ readOnlyReason NOTIFY saveStateChanged)
    // Said once, on the start that set unreadable stored data aside.
    Q_PROPERTY(QString notice READ notice NOTIFY saveStateChanged)
    Q_PROPERTY(orbitra::UndoHistory *history READ historyObject CONSTANT)

public:
    // Nothing is read or written until load(). None is owned.
    OrbitraStore(NotificationPlanner *planner, PreferenceStore *preferences, const Clock *clock,
                 QObject *parent = nullptr);

    const Clock &clock() const { return *m_clock; }
    PreferenceStore &preferences() const { return *m_prefs; }
    NotificationPlanner &planner() const { return *m_planner; }

    const StoreData &data() const { return m_data; }
    const QList<Bill> &bills() const { return m_data.bills; }
    const QList<OrbitraReminder> &reminders() const { return m_data.reminders; }
    const QList<OrbitraDocument> &documents() const { return m_data.documents; }
    const QList<Vehicle> &vehicles() const { return m_data.vehicles; }
    const QList<DailyExpense> &expenses() const { return m_data.expenses; }
    const QList<IncomeSource> &incomeSources() const { return m_data.incomeSources; }
    const QList<SavingsGoal> &savingsGoals() const { return m_data.savingsGoals; }
    double monthlyBudget() const { return m_data.monthlyBudget; }
    const QList<CategoryBudget> &categoryBudgets() const { return m_data.categoryBudgets; }
    bool darkMode() const { return m_darkMode; }
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    bool readScans() const { return m_readScans; }
    bool onboardingComplete() const { return m_onboardingComplete; }
    QString saveError() const { return m_saveError; }
    QString readOnlyReason() const { return m_readOnly; }
    QString notice() const { return m_notice; }
    // While changed() is announced by the store: what that change touched. Every part at any
    // other time, so that an announcement from elsewhere counts as a change of everything.
    StoreParts announcedParts() const { return m_announced; }
    // How many of the store's announcements have touched part. A cache made from that part is
    // current while this stays the same, whichever listener hears the announcement first.
    quint64 generation(StorePart part) const;

    // Throws PreferenceReadError when the stored data cannot be read at all (nothing is then
    // moved or written, and the store must not be shown). beforeRead runs once the stored
    // values are open and before they are read: where an interrupted restore is finished.
    QCoro::Task<> load(std::function<void()> beforeRead = {});
    QCoro::Task<> save();
    // Saves everything again after a failed save; the outcome shows in saveError.
    Q_INVOKABLE void retrySave();
    Q_INVOKABLE void dismissNotice();

    QCoro::Task<> setDarkMode(bool value);
    QCoro::Task<> setReadScans(bool value);
    // Answers the flag finally in force: asking for true gives false when permission is refused.
    QCoro::Task<bool> setNotificationsEnabled(bool requested);
    QCoro::Task<> completeOnboarding();
    QCoro::Task<> syncNotifications();

    // The commit step. Operations may interleave at their waits (screens start them without
    // waiting), so a record is found by id again after every wait, and one deleted meanwhile
    // is neither changed nor brought back. A failed save is thrown to the caller.

    // Appends the record, then saves, announces and (Replan::Yes) re-plans.
    template <typename Record>
    QCoro::Task<> appendRecord(Record record, Replan replan, std::optional<QString> step = {});
    // Replaces the record with this id, or appends it when there is none. merge, when given,
    // makes the record written from the stored one and the new one.
    template <typename Record>
    QCoro::Task<> upsertRecord(Record record, Replan replan,
                               std::function<Record(const Record &stored, Record incoming)> merge = {});
    // Replaces the record with this id by edit(record as it stands after the wait); edit's
    // nothing leaves it as it is. Answers whether it changed (and was saved).
    template <typename Record>
    QCoro::Task<bool> changeRecord(QString id, std::function<std::optional<Record>(const Record &)> edit,
                                   Replan replan, std::optional<QString> step = {});
    enum class IfMissing { Skip, Commit };
    // Removes the record with this id and answers it as it was; with IfMissing::Commit it saves
    // and re-plans even when there is none.
    template <typename Record>
    QCoro::Task<std::optional<Record>> deleteRecord(QString id, Replan replan, IfMissing missing);
    // Changes any of the data at once (a statement's import, the budget, the category limits), then commits: one
    // save, one re-plan. Named by step, it is one step of the history that puts back just the
    // records it added, changed or removed, the budget and the limits, so that a later change to another
    // record stays; with an empty name it records no step (its caller recorded one of its own);
    // without a name (a reset) it cannot be undone, and it clears the history.
    // With Replan::Yes the old versions of the planned records it changed are cancelled first.
    QCoro::Task<> changeData(std::function<void(StoreData &)> edit, Replan replan, std::optional<QString> step = {});

    // Every change above is one step of the history (core/undohistory.h), named by the
    // operation or, without a name, by the kind of record and what happened to it. An empty
    // name (not none) records no step: a change that is not the user's, or one that moved files.
    UndoHistory &history();
    UndoHistory *historyObject() { return &history(); }
    // What undo and redo commit: the record with this id becomes target (none: removed), put
    // back at position when it is missing. Recorded in no history.
    template <typename Record>
    QCoro::Task<> putRecord(QString id, std::optional<Record> target, qsizetype position);
    QCoro::Task<> putBudget(double value);
    struct DataChange;
    // What undo and redo of a named changeData commit: each record it touched back to how it
    // was before (or after) it, and the budget. Recorded in no history.
    QCoro::Task<> putData(std::shared_ptr<const DataChange> change, bool before);

    // Warnings given once rather than at a moment of a record (a category's spending past a
    // share of its limit): before each save while notifications are on, note() marks in the
    // data what it now warns of, so that no later plan, after a restart either, gives it
    // again, and answers whether it marked anything, which re-plans.
    using OnceWarnings = std::function<bool(StoreData &data, const DateTime &now)>;
    void setOnceWarnings(OnceWarnings note) { m_onceWarnings = std::move(note); }

    // Writes a restore's records and settings in one write (throws PreferenceWriteError; nothing
    // changes then), and then puts them in memory and announces.
    QCoro::Task<> saveReplacement(const StoreReplacement &replacement);
    void adoptReplacement(StoreReplacement replacement);
    // Empties every list and the budget in memory (no save).
    void clearData();
    // Returns every stored value to a first start: records, theme, notifications and onboarding,
    // on disk and in memory. afterRecords runs once the records are gone from the disk, and
    // finish last, so that what it clears is gone before the screens hear of the reset.
    // Announces, whether it fails (throws PreferenceWriteError or what finish throws) or not.
    QCoro::Task<> eraseStoredValues(std::function<void()> afterRecords,
                                    std::function<QCoro::Task<>()> finish = {});

signals:
    void changed();
    void saveStateChanged();

private:
    template <typename Record>
    QList<Record> &listOf() { return m_data.*(RecordSlot<Record>::list); }
    template <typename Record>
    QCoro::Task<> cancelBeforeChange(const Record &record, Replan replan);
    template <typename Record>
    void recordStep(QString text, const QString &id, std::optional<Record> before, std::optional<Record> after,
                    qsizetype position);
    // The end of every change: save, announce, then re-plan when the change can move warnings.
    // parts says what changed (all of it unless told).
    QCoro::Task<> commit(Replan replan, StoreParts parts = everyStorePart);
    // Emits changed(), with announcedParts() telling what changed meanwhile.
    void announce(StoreParts parts);
    // Cancels the warnings of each limit in from that is not in to.
    QCoro::Task<> cancelLimitWarnings(QList<CategoryBudget> from, QList<CategoryBudget> to);
    // Every write of the preferences goes through here, so that a failure is shown until a
    // later write succeeds, whoever started it.
    QCoro::Task<> persist(QCoro::Task<> write);
    QCoro::Task<> writeFlag(const char *name, bool value);
    void setSaveError(const QString &error);

    NotificationPlanner *m_planner;
    OnceWarnings m_onceWarnings;
    PreferenceStore *m_prefs;
    const Clock *m_clock;

    StoreData m_data;
    bool m_darkMode = false;
    bool m_notificationsEnabled = false;
    bool m_readScans = true;
    bool m_onboardingComplete = true;
    QString m_saveError;
    QString m_readOnly;
    QString m_notice;
    StoreParts m_announced = everyStorePart;
    std::array<quint64, 9> m_generations{};  // one per StorePart bit
};

}  // namespace orbitra

#include "core/storesteps.h"
