#pragma once

#include "core/notificationplanner.h"
#include "core/payload.h"
#include "core/recordlists.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// ---- legacy includes (go with the legacy blocks below) ----
#include "money/moneyfigures.h"
namespace orbitra { class OrbitraSecurityService; }  // the factory reset clears its app lock
#include <QHash>
#include <QSet>
namespace orbitra { struct BackupContents; }
// ---- end legacy includes ----

namespace orbitra {

class Clock;
class PreferenceStore;

namespace prefkeys {
inline constexpr char darkMode[] = "orbitra_dark_mode";
inline constexpr char notificationsEnabled[] = "orbitra_notifications_enabled";
inline constexpr char onboardingComplete[] = "orbitra_onboarding_complete_v1";
inline constexpr char data[] = "orbitra_data_v1";
// The identifier of the last restore, written with its records: what tells the next start
// that a restore cut short had reached its commit point.
inline constexpr char lastRestore[] = "orbitra_last_restore";
}  // namespace prefkeys

// Where the generic step finds each kind of record, and whether it has warnings to cancel.
template <typename Record> struct RecordSlot;
template <> struct RecordSlot<Bill> { static constexpr auto list = &StoreData::bills; static constexpr bool planned = true; };
template <> struct RecordSlot<IncomeSource> { static constexpr auto list = &StoreData::incomeSources; static constexpr bool planned = true; };
template <> struct RecordSlot<Vehicle> { static constexpr auto list = &StoreData::vehicles; static constexpr bool planned = true; };
template <> struct RecordSlot<OrbitraDocument> { static constexpr auto list = &StoreData::documents; static constexpr bool planned = true; };
template <> struct RecordSlot<OrbitraReminder> { static constexpr auto list = &StoreData::reminders; static constexpr bool planned = true; };
template <> struct RecordSlot<DailyExpense> { static constexpr auto list = &StoreData::expenses; static constexpr bool planned = false; };
template <> struct RecordSlot<SavingsGoal> { static constexpr auto list = &StoreData::savingsGoals; static constexpr bool planned = false; };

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
    Q_PROPERTY(bool onboardingComplete READ onboardingComplete NOTIFY changed)
    Q_PROPERTY(double monthlyBudget READ monthlyBudget NOTIFY changed)
    // Why the last write of the preferences failed; empty once a later one succeeds.
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveStateChanged)
    // Why nothing can be saved at all this run (stored data that could neither be read nor set
    // aside); empty when saving works.
    Q_PROPERTY(QString readOnlyReason READ readOnlyReason NOTIFY saveStateChanged)
    // Said once, on the start that set unreadable stored data aside.
    Q_PROPERTY(QString notice READ notice NOTIFY saveStateChanged)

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
    bool darkMode() const { return m_darkMode; }
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    bool onboardingComplete() const { return m_onboardingComplete; }
    QString saveError() const { return m_saveError; }
    QString readOnlyReason() const { return m_readOnly; }
    QString notice() const { return m_notice; }

    // Throws PreferenceReadError when the stored data cannot be read at all (nothing is then
    // moved or written, and the store must not be shown). beforeRead runs once the stored
    // values are open and before they are read: where an interrupted restore is finished.
    QCoro::Task<> load(std::function<void()> beforeRead = {});
    QCoro::Task<> save();
    // Saves everything again after a failed save; the outcome shows in saveError.
    Q_INVOKABLE void retrySave();
    Q_INVOKABLE void dismissNotice();

    QCoro::Task<> setDarkMode(bool value);
    // Answers the flag finally in force: asking for true gives false when permission is refused.
    QCoro::Task<bool> setNotificationsEnabled(bool requested);
    QCoro::Task<> completeOnboarding();
    QCoro::Task<> syncNotifications();

    // The commit step. Operations may interleave at their waits (screens start them without
    // waiting), so a record is found by id again after every wait, and one deleted meanwhile
    // is neither changed nor brought back. A failed save is thrown to the caller.

    // Appends the record, then saves, announces and (Replan::Yes) re-plans.
    template <typename Record>
    QCoro::Task<> appendRecord(Record record, Replan replan);
    // Replaces the record with this id, or appends it when there is none. merge, when given,
    // makes the record written from the stored one and the new one.
    template <typename Record>
    QCoro::Task<> upsertRecord(Record record, Replan replan,
                               std::function<Record(const Record &stored, Record incoming)> merge = {});
    // Replaces the record with this id by edit(record as it stands after the wait); edit's
    // nothing leaves it as it is. Answers whether it changed (and was saved).
    template <typename Record>
    QCoro::Task<bool> changeRecord(QString id, std::function<std::optional<Record>(const Record &)> edit,
                                   Replan replan);
    enum class IfMissing { Skip, Commit };
    // Removes the record with this id and answers it as it was; with IfMissing::Commit it saves
    // and re-plans even when there is none.
    template <typename Record>
    QCoro::Task<std::optional<Record>> deleteRecord(QString id, Replan replan, IfMissing missing);
    // Changes values beside the records (the budget), then commits.
    QCoro::Task<> changeData(std::function<void(StoreData &)> edit, Replan replan);

    // Writes a restore's records and settings in one write (throws PreferenceWriteError; nothing
    // changes then), and then puts them in memory and announces.
    QCoro::Task<> saveReplacement(const StoreReplacement &replacement);
    void adoptReplacement(StoreReplacement replacement);
    // Empties every list and the budget in memory (no save).
    void clearData();
    // Returns every stored value to a first start: records, theme, notifications and onboarding,
    // on disk and in memory. afterRecords runs once the records are gone from the disk.
    // Announces, whether it fails (throws PreferenceWriteError) or not.
    QCoro::Task<> eraseStoredValues(std::function<void()> afterRecords);

    // ---- legacy: money (moves to money/) ----
    // Monthly money figures (money/moneyfigures.cpp). A month is any date-time inside it.
    double billPaymentsForMonth(const DateTime &month) const;
    double incomeReceivedForMonth(const DateTime &month) const;
    double savingsContributionsForMonth(const DateTime &month) const;
    double vehicleSpendForMonth(const DateTime &month) const;
    double manualExpensesForMonth(const DateTime &month) const;
    double totalSpentForMonth(const DateTime &month) const;
    double cashRemainingForMonth(const DateTime &month) const;
    double monthlyRecurringCommitments() const;
    CategoryAmounts recurringByCategory() const;
    CategoryAmounts spendingByCategoryForMonth(const DateTime &month) const;

    // Money activity and its CSV (money/moneyactivity.cpp).
    QList<MoneyActivity> moneyActivities(int limit) const;
    // The newest 100,000 movements as CSV in UTF-8 without a byte-order mark: the file the
    // export writes.
    QByteArray moneyCsvUtf8() const;
    // The same text decoded.
    QString moneyCsv() const;

    // Money operations (money/moneyoperations.cpp). Each announces, saves and, for bills and
    // income, re-plans notifications; a failed save is thrown to the caller. Arguments are
    // taken by value: the operations outlive their callers' statements at every wait, and
    // after each wait they find their record again by id.
    QCoro::Task<> addBill(QString name, double amount, DateTime dueDate, QString recurrence,
                          QList<int> warningDays, QString category);
    QCoro::Task<> upsertBill(Bill bill);
    QCoro::Task<> deleteBill(QString id);
    QCoro::Task<> toggleBill(QString id);
    QCoro::Task<> upsertIncome(IncomeSource income);
    QCoro::Task<> deleteIncome(QString id);
    QCoro::Task<> receiveIncome(QString id);
    QCoro::Task<> upsertExpense(DailyExpense expense);
    QCoro::Task<> deleteExpense(QString id);
    QCoro::Task<> upsertSavingsGoal(SavingsGoal goal);
    QCoro::Task<> deleteSavingsGoal(QString id);
    QCoro::Task<> addSavingsContribution(QString goalId, SavingsContribution contribution);
    QCoro::Task<> setMonthlyBudget(double amount);  // negative amounts become 0

    // ---- end legacy: money ----

    // ---- legacy: vehicles (moves to vehicles/) ----
    // Vehicles (vehicles/vehicleoperations.cpp).
    QList<VehicleAlert> vehicleAlerts(int window) const;
    QCoro::Task<> upsertVehicle(Vehicle vehicle);
    QCoro::Task<> deleteVehicle(QString id);
    QCoro::Task<> addServiceEntry(QString vehicleId, ServiceEntry entry);
    QCoro::Task<> updateVehicleMileage(QString vehicleId, qint64 mileage);

    // ---- end legacy: vehicles ----

    // ---- legacy: documents (moves to documents/) ----
    // The document vault (documents/documentoperations.cpp). Files are copied off the UI
    // thread, in full or not at all; after every wait an operation finds its record again by
    // id. Deleting a file only ever removes a managed record's own file inside the vault.
    // The vault folder: the documents folder + /Orbitra/Documents; empty when the desktop
    // has no documents folder (every operation that needs the vault then fails).
    QString documentVaultFolder() const;
    // The new record, or nothing when the save failed (the record stays in the list, and
    // the failure shows in saveError). A file that cannot be copied in (missing, unreadable,
    // a folder or anything but a regular file, a full disk) throws DocumentFileError saying
    // why, with nothing changed; so do the next two.
    QCoro::Task<std::optional<OrbitraDocument>> importDocument(QString name, QString source);
    QCoro::Task<> moveDocumentIntoVault(QString id);
    QCoro::Task<> replaceDocumentFile(QString id, QString source);
    // A failed save is thrown to the caller, as for every record operation.
    QCoro::Task<> deleteDocument(QString id);
    QCoro::Task<> markDocumentOpened(QString id);
    QCoro::Task<> updateDocument(OrbitraDocument document);

    // ---- end legacy: documents ----

    // ---- legacy: profile (moves to profile/, security/) ----
    // Backups (profile/backupoperations.cpp). A restore reads and checks everything first,
    // then saves the new records and settings in one write, and only then replaces them in
    // memory and re-plans; one that fails throws BackupError or RecordError and changes
    // nothing. The app-lock settings and the onboarding flag are never part of a backup.
    QCoro::Task<> restoreBackupJson(QString text);
    // Also restores the vault files as one transaction with the records: unpacked under
    // temporary names, put in place once the new records are saved, and the old records'
    // own files removed; a journal in the data folder lets the next start finish or undo a
    // restore that was cut short. Only files of Orbitra's own records are ever removed: a
    // file of the user's in the backup's way is moved into a folder of its own, and said so
    // in restoreNote(). progress, when given, hears the share of the vault files written.
    QCoro::Task<> restorePortableBackupArchive(QString path, std::function<void(double)> progress = {});
    // What the last restore has to tell beyond its success; empty when nothing.
    QString restoreNote() const { return m_restoreNote; }
    // Where the journal of a restore and the notes of exports under way are kept: the
    // preference store's data folder, unless set.
    QString dataFolder() const;
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }
    // Writes the records, the two display settings and every managed vault file that exists
    // to a backup archive at `destination`, read and written one file at a time; answers how
    // many vault files it holds. Throws BackupError; an earlier file there stays as it was.
    // progress as for the restore.
    QCoro::Task<int> writePortableBackupArchive(QString destination, std::function<void(double)> progress = {});

    // Resets (profile/resetoperations.cpp). Both cancel every scheduled notification and
    // delete the managed documents' files inside the vault; external files stay. reset()
    // empties every list and the budget and saves; the preferences, onboarding and the PIN
    // stay. factoryReset() also removes the stored data and the preferences (light theme,
    // notifications off, onboarding shown again) and the app-lock settings (none without
    // a security service).
    QCoro::Task<> reset();
    QCoro::Task<> factoryReset(OrbitraSecurityService *security);

    // ---- end legacy: profile ----

    // ---- legacy: calendar (moves to calendar/) ----
    // Calendar items (calendar/reminderoperations.cpp). Each announces, saves and re-plans
    // notifications; after every wait it finds its record again by id.
    QCoro::Task<> addReminder(QString title, DateTime when, QList<int> warningMinutes, bool allDay,
                              QString category, QString location, QString notes, QString recurrence);
    QCoro::Task<> upsertReminder(OrbitraReminder reminder);
    // Saves and re-plans even when no item has this id.
    QCoro::Task<> deleteReminder(QString id);
    // A one-off item is marked done; a repeating one moves to its first occurrence after now
    // (at least one step) and stays open. Nothing happens for an unknown id.
    QCoro::Task<> completeReminder(QString id);
    // ---- end legacy: calendar ----

    // ---- legacy: documents, continued ----
    Q_PROPERTY(qint64 documentCopyDone READ documentCopyDone NOTIFY documentCopyProgressChanged)
    Q_PROPERTY(qint64 documentCopyTotal READ documentCopyTotal NOTIFY documentCopyProgressChanged)
    qint64 documentCopyDone() const;
    qint64 documentCopyTotal() const;
Q_SIGNALS:
    void documentCopyProgressChanged();
public:
    // ---- end legacy: documents, continued ----

signals:
    void changed();
    void saveStateChanged();

private:
    template <typename Record>
    QList<Record> &listOf() { return m_data.*(RecordSlot<Record>::list); }
    template <typename Record>
    QCoro::Task<> cancelBeforeChange(const Record &record, Replan replan);
    // The end of every change: save, announce, then re-plan when the change can move warnings.
    QCoro::Task<> commit(Replan replan);
    // Every write of the preferences goes through here, so that a failure is shown until a
    // later write succeeds, whoever started it.
    QCoro::Task<> persist(QCoro::Task<> write);
    QCoro::Task<> writeFlag(const char *name, bool value);
    void setSaveError(const QString &error);

    NotificationPlanner *m_planner;
    PreferenceStore *m_prefs;
    const Clock *m_clock;

    StoreData m_data;
    bool m_darkMode = false;
    bool m_notificationsEnabled = false;
    bool m_onboardingComplete = true;
    QString m_saveError;
    QString m_readOnly;
    QString m_notice;

    // --- To be moved to the feature folders ---
    // ---- legacy: profile, private ----
    void clearDataInMemory() { clearData(); }
    // Deletes these records' own files in the vault (none that another record still holds).
    void removeManagedFiles(const QList<OrbitraDocument> &documents);
    QCoro::Task<> applyBackup(BackupContents contents);
    // The restored records and settings in one write; throws BackupError, changes nothing then.
    QCoro::Task<> writeRestoredValues(QByteArray payload, const BackupContents &contents, QString restoreId = {});
    void switchToBackup(BackupContents contents);
    QCoro::Task<> replanAfterRestore();
    // Finishes or undoes a restore that was cut short, and removes an export's leftovers.
    void recoverInterruptedWork();
    QString m_restoreNote;
    QString m_dataFolder;
    bool m_restoring = false;
    // ---- end legacy: profile, private ----

    // ---- legacy: documents, private ----
    // A record's fixed cancel list, then every entry still scheduled under its payload (an
    // offset outside that list, from older data), as one change of the schedule.
    // The vault folder, created when missing; throws DocumentFileError.
    QString documentVaultDirectory();
    // Copies source into the vault under a fresh name and answers its path; throws
    // DocumentFileError.
    QCoro::Task<QString> copyIntoDocumentVault(QString source);
    // Removes path when it is a file directly inside the vault folder that no managed record
    // points at; anything else is left alone. Failures are ignored.
    void removeVaultFile(const QString &path);
    void setCopyProgress(quint64 copy, qint64 done, qint64 total);
    // Per copy under way: bytes done and in all; and the temporaries they write.
    QHash<quint64, std::pair<qint64, qint64>> m_copies;
    QSet<QString> m_copyTemporaries;
    quint64 m_nextCopy = 0;
    // ---- end legacy: documents, private ----
};

template <typename Record>
QCoro::Task<> OrbitraStore::cancelBeforeChange(const Record &record, Replan replan)
{
    if constexpr (RecordSlot<Record>::planned) {
        if (replan == Replan::Yes)
            co_await m_planner->cancelNotifications(record);
    }
}

template <typename Record>
QCoro::Task<> OrbitraStore::appendRecord(Record record, Replan replan)
{
    listOf<Record>().append(std::move(record));
    co_await commit(replan);
}

template <typename Record>
QCoro::Task<> OrbitraStore::upsertRecord(Record record, Replan replan,
                                         std::function<Record(const Record &, Record)> merge)
{
    if (const qsizetype found = indexOfId(listOf<Record>(), record.id); found >= 0) {
        const Record old = listOf<Record>()[found];
        co_await cancelBeforeChange(old, replan);
        const qsizetype again = indexOfId(listOf<Record>(), record.id);
        if (again < 0)
            co_return;  // deleted meanwhile: the delete was asked for after this edit began
        Record &stored = listOf<Record>()[again];
        stored = merge ? merge(stored, std::move(record)) : std::move(record);
    } else {
        listOf<Record>().append(std::move(record));
    }
    co_await commit(replan);
}

template <typename Record>
QCoro::Task<bool> OrbitraStore::changeRecord(QString id, std::function<std::optional<Record>(const Record &)> edit,
                                             Replan replan)
{
    const qsizetype found = indexOfId(listOf<Record>(), id);
    if (found < 0)
        co_return false;
    const Record old = listOf<Record>()[found];
    co_await cancelBeforeChange(old, replan);
    // As it stands after the wait: a change that landed meanwhile is the one changed again.
    const qsizetype again = indexOfId(listOf<Record>(), id);
    if (again < 0)
        co_return false;
    std::optional<Record> next = edit(listOf<Record>()[again]);
    if (!next)
        co_return false;
    listOf<Record>()[again] = std::move(*next);
    co_await commit(replan);
    co_return true;
}

template <typename Record>
QCoro::Task<std::optional<Record>> OrbitraStore::deleteRecord(QString id, Replan replan, IfMissing missing)
{
    if (const qsizetype found = indexOfId(listOf<Record>(), id); found >= 0) {
        const Record old = listOf<Record>()[found];
        co_await cancelBeforeChange(old, replan);
    }
    std::optional<Record> removed;
    if (const qsizetype again = indexOfId(listOf<Record>(), id); again >= 0)
        removed = listOf<Record>()[again];
    if (!removed && missing == IfMissing::Skip)
        co_return std::nullopt;
    removeId(listOf<Record>(), id);
    co_await commit(replan);
    co_return removed;
}

}  // namespace orbitra
