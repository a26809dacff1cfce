#include "core/store.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/jsonform.h"
#include "core/undohistory.h"
#include "platform/preferencestore.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

#include <bit>

namespace orbitra {

namespace {
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QString keptNotice(const QString &path)
{
    return QStringLiteral("Orbitra could not read part of your data. A copy was kept at %1.")
            .arg(QDir::toNativeSeparators(path));
}
}  // namespace

OrbitraStore::OrbitraStore(NotificationPlanner *planner, PreferenceStore *preferences, const Clock *clock,
                           QObject *parent)
    : QObject(parent), m_planner(planner), m_prefs(preferences), m_clock(clock)
{
}

QCoro::Task<> OrbitraStore::load(std::function<void()> beforeRead)
{
    co_await m_prefs->open();
    if (beforeRead)
        beforeRead();
    m_readOnly = m_prefs->readOnlyReason();
    if (const QString kept = m_prefs->keptAsideAtOpen(); !kept.isEmpty())
        m_notice = keptNotice(kept);
    m_darkMode = m_prefs->flag(key(prefkeys::darkMode)).value_or(false);
    m_notificationsEnabled = m_prefs->flag(key(prefkeys::notificationsEnabled)).value_or(false);
    m_readScans = m_prefs->flag(key(prefkeys::readScans)).value_or(true);
    // As UTF-8 bytes, which is what the JSON reader takes: the payload is large.
    const std::optional<QByteArray> text = m_prefs->utf8Text(key(prefkeys::data));
    const std::optional<bool> onboarded = m_prefs->flag(key(prefkeys::onboardingComplete));

    if (!text) {
        clearData();
        m_onboardingComplete = onboarded.value_or(false);
        co_return;
    }

    QString readError;
    try {
        // Read in place when the store left the parser's padding after the text.
        m_data = readPayload(std::string_view(text->constData(), size_t(text->size())), size_t(text->capacity()));
    } catch (const std::exception &error) {
        readError = QString::fromUtf8(error.what());
    }
    if (!readError.isNull()) {
        diagnostic(QStringLiteral("Orbitra local data could not be read: ") + readError);
        clearData();
        // The first save would overwrite the stored text: keep it where the user can recover it,
        // and where that is not possible, never save over it.
        const QString keptAt = co_await m_prefs->keepAside(key(prefkeys::data), QString::fromUtf8(*text));
        if (!keptAt.isEmpty()) {
            diagnostic(QStringLiteral("Orbitra kept the unreadable local data in ") + keptAt);
            m_notice = keptNotice(keptAt);
        } else if (m_readOnly.isEmpty()) {
            const QString where = m_prefs->location();
            m_readOnly = QStringLiteral("part of your data%1 could not be read, and no copy of it could be kept "
                                        "aside, so nothing will be saved over it. Free some disk space, then "
                                        "restart Orbitra.")
                                 .arg(where.isEmpty() ? QString() : QStringLiteral(" in ") + where);
        }
    }

    // The records hold the data from now on; the stored text need not be kept as well.
    m_prefs->releaseText(key(prefkeys::data));

    // Data from before the onboarding flow existed means the user is already set up.
    m_onboardingComplete = onboarded.value_or(true);
    if (!onboarded)
        co_await writeFlag(prefkeys::onboardingComplete, true);
}

QCoro::Task<> OrbitraStore::save()
{
    if (!m_readOnly.isEmpty())
        throw PreferenceWriteError(toStd(m_readOnly), m_readOnly);
    // The state as it is now, encoded on the preference store's writer so that the change is
    // announced at once; the lists share their data, so the copy costs little, and a later
    // change does not reach it. A later save carries that later state.
    TextEncoder encode = [data = m_data](const TextSink &sink) { encodePayloadInPieces(data, sink); };
    QCoro::Task<> writing = m_prefs->setEncodedText(key(prefkeys::data), std::move(encode));
    co_await persist(std::move(writing));
}

QCoro::Task<> OrbitraStore::persist(QCoro::Task<> write)
{
    try {
        co_await std::move(write);
    } catch (const PreferenceWriteError &error) {
        setSaveError(error.reason());
        throw;
    }
    setSaveError({});
}

QCoro::Task<> OrbitraStore::writeFlag(const char *name, bool value)
{
    co_await persist(m_prefs->setFlag(key(name), value));
}

void OrbitraStore::setSaveError(const QString &error)
{
    if (error == m_saveError)
        return;
    m_saveError = error;
    emit saveStateChanged();
}

void OrbitraStore::retrySave()
{
    runInBackground(save(), QStringLiteral("save"));
}

void OrbitraStore::dismissNotice()
{
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    emit saveStateChanged();
}

StoreParts partsChangedBetween(const StoreData &before, const StoreData &after)
{
    StoreParts parts;
    const auto see = [&parts](const auto &a, const auto &b, StorePart part) {
        if (!a.isSharedWith(b))
            parts |= part;
    };
    see(before.bills, after.bills, StorePart::Bills);
    see(before.reminders, after.reminders, StorePart::Reminders);
    see(before.documents, after.documents, StorePart::Documents);
    see(before.vehicles, after.vehicles, StorePart::Vehicles);
    see(before.expenses, after.expenses, StorePart::Expenses);
    see(before.incomeSources, after.incomeSources, StorePart::IncomeSources);
    see(before.savingsGoals, after.savingsGoals, StorePart::SavingsGoals);
    if (before.monthlyBudget != after.monthlyBudget || before.categoryBudgets != after.categoryBudgets
        || before.extra != after.extra)
        parts |= StorePart::Budget;
    return parts;
}

quint64 OrbitraStore::generation(StorePart part) const
{
    return m_generations[size_t(std::countr_zero(unsigned(part)))];
}

void OrbitraStore::announce(StoreParts parts)
{
    for (size_t bit = 0; bit < m_generations.size(); ++bit) {
        if (parts.toInt() & (1u << bit))
            ++m_generations[bit];
    }
    m_announced = parts;
    emit changed();
    m_announced = everyStorePart;
}

QCoro::Task<> OrbitraStore::commit(Replan replan, StoreParts parts)
{
    // The write is queued before the screens rebuild, which can take a while for a large
    // household, so that the change reaches the disk as soon as it can; its text is made on
    // the writer, so the screens need not wait for it either.
    const bool warned = m_onceWarnings && m_notificationsEnabled && m_planner->canPlan()
                        && m_onceWarnings(m_data, m_clock->now());
    QCoro::Task<> saving = save();
    announce(parts);
    co_await std::move(saving);
    if (replan == Replan::Yes || warned)
        co_await syncNotifications();
}

void OrbitraStore::clearData()
{
    m_data = StoreData{};
}

// One list's records that a named change touched: each as it was before and after (none:
// not there), and where it stood, to put it back in its place.
template <typename R>
struct TouchedRecord {
    using Record = R;
    QString id;
    std::optional<Record> before;
    std::optional<Record> after;
    qsizetype position = 0;
};

template <typename Record>
using Touched = QList<TouchedRecord<Record>>;

struct OrbitraStore::DataChange {
    std::tuple<Touched<Bill>, Touched<OrbitraReminder>, Touched<OrbitraDocument>, Touched<Vehicle>,
               Touched<DailyExpense>, Touched<IncomeSource>, Touched<SavingsGoal>>
            touched;
    double budgetBefore = 0;
    double budgetAfter = 0;
    // The category limits before and after, when the change moved them.
    std::optional<std::pair<QList<CategoryBudget>, QList<CategoryBudget>>> limits;
    // The payload's other members (what imports learn lives there), when the change moved them.
    std::optional<std::pair<Json, Json>> extra;

    bool isEmpty() const
    {
        return budgetBefore == budgetAfter && !limits && !extra
               && std::apply([](const auto &...lists) { return (lists.isEmpty() && ...); }, touched);
    }
};

namespace {

// The records of one list that differ between before and after, found by id in one pass
// each way. A list the change did not write to still shares its data and costs nothing.
template <typename Record>
Touched<Record> touchedRecords(const QList<Record> &before, const QList<Record> &after)
{
    Touched<Record> touched;
    if (before.constData() == after.constData() && before.size() == after.size())
        return touched;
    QHash<QString, qsizetype> beforeAt;
    beforeAt.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        if (!beforeAt.contains(before[i].id))
            beforeAt.insert(before[i].id, i);
    QSet<QString> afterIds;
    afterIds.reserve(after.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        afterIds.insert(after[i].id);
        const auto found = beforeAt.constFind(after[i].id);
        if (found == beforeAt.constEnd())
            touched.append({after[i].id, std::nullopt, after[i], i});
        else if (!(before[*found] == after[i]))
            touched.append({after[i].id, before[*found], after[i], i});
    }
    for (qsizetype i = 0; i < before.size(); ++i)
        if (!afterIds.contains(before[i].id))
            touched.append({before[i].id, before[i], std::nullopt, i});
    return touched;
}

}  // namespace

QCoro::Task<> OrbitraStore::changeData(std::function<void(StoreData &)> edit, Replan replan, std::optional<QString> step)
{
    const StoreData before = m_data;  // shares every list: only those edit writes to are copied
    edit(m_data);
    const StoreParts parts = partsChangedBetween(before, m_data);
    // A change that cannot be undone (a reset) takes the steps before it along: undoing one
    // would put a record back over it.
    if (!step) {
        history().clear();
        co_await commit(replan, parts);
        co_return;
    }
    auto change = std::make_shared<DataChange>();
    change->touched = {touchedRecords(before.bills, m_data.bills),
                       touchedRecords(before.reminders, m_data.reminders),
                       touchedRecords(before.documents, m_data.documents),
                       touchedRecords(before.vehicles, m_data.vehicles),
                       touchedRecords(before.expenses, m_data.expenses),
                       touchedRecords(before.incomeSources, m_data.incomeSources),
                       touchedRecords(before.savingsGoals, m_data.savingsGoals)};
    change->budgetBefore = before.monthlyBudget;
    change->budgetAfter = m_data.monthlyBudget;
    if (before.categoryBudgets != m_data.categoryBudgets)
        change->limits = std::pair(before.categoryBudgets, m_data.categoryBudgets);
    if (before.extra != m_data.extra)
        change->extra = std::pair(before.extra, m_data.extra);
    if (!change->isEmpty() && !step->isEmpty()) {
        const auto put = [change](bool toBefore) {
            return [change, toBefore](OrbitraStore &store) -> QCoro::Task<> {
                QCoro::Task<> putting = store.putData(change, toBefore);
                return putting;
            };
        };
        history().record({.text = *step, .recordId = {}, .undo = put(true), .redo = put(false), .files = {}});
    }
    if (replan == Replan::Yes) {
        // The warnings of what changed are cancelled as they were planned for the old versions.
        const auto cancelOld = [this](const auto &list) -> QCoro::Task<> {
            for (const auto &record : list)
                if (record.before) {
                    QCoro::Task<> cancelling = cancelBeforeChange(*record.before, Replan::Yes);
                    co_await cancelling;
                }
        };
        QCoro::Task<> bills = cancelOld(std::get<Touched<Bill>>(change->touched));
        co_await bills;
        QCoro::Task<> reminders = cancelOld(std::get<Touched<OrbitraReminder>>(change->touched));
        co_await reminders;
        QCoro::Task<> documents = cancelOld(std::get<Touched<OrbitraDocument>>(change->touched));
        co_await documents;
        QCoro::Task<> vehicles = cancelOld(std::get<Touched<Vehicle>>(change->touched));
        co_await vehicles;
        QCoro::Task<> incomes = cancelOld(std::get<Touched<IncomeSource>>(change->touched));
        co_await incomes;
    }
    co_await commit(replan, parts);
}

namespace {

// Puts each touched record of one list as it was before (or after) the change: replaced by
// id where it is, put back at its old place where it is missing, removed when it was not there.
template <typename Record>
void putTouched(QList<Record> &list, const Touched<Record> &touched, bool toBefore)
{
    // Removals first and insertions in rising position, so that each lands where it stood.
    for (const TouchedRecord<Record> &record : touched)
        if (!(toBefore ? record.before : record.after))
            removeId(list, record.id);
    QList<const TouchedRecord<Record> *> inserted;
    for (const TouchedRecord<Record> &record : touched) {
        const std::optional<Record> &target = toBefore ? record.before : record.after;
        if (!target)
            continue;
        if (const qsizetype at = indexOfId(list, record.id); at >= 0)
            list[at] = *target;
        else
            inserted.append(&record);
    }
    std::stable_sort(inserted.begin(), inserted.end(),
                     [](const auto *a, const auto *b) { return a->position < b->position; });
    for (const TouchedRecord<Record> *record : inserted)
        list.insert(std::clamp<qsizetype>(record->position, 0, list.size()),
                    *(toBefore ? record->before : record->after));
}

}  // namespace

QCoro::Task<> OrbitraStore::putData(std::shared_ptr<const DataChange> change, bool toBefore)
{
    bool planned = false;
    const auto cancelCurrent = [this, &planned](const auto &touched) -> QCoro::Task<> {
        using Record = typename std::decay_t<decltype(touched)>::value_type::Record;
        if constexpr (RecordSlot<Record>::planned) {
            for (const auto &record : touched) {
                planned = true;
                const qsizetype at = indexOfId(listOf<Record>(), record.id);
                if (at < 0)
                    continue;
                const Record current = listOf<Record>()[at];
                QCoro::Task<> cancelling = cancelBeforeChange(current, Replan::Yes);
                co_await cancelling;
            }
        }
    };
    QCoro::Task<> bills = cancelCurrent(std::get<Touched<Bill>>(change->touched));
    co_await bills;
    QCoro::Task<> reminders = cancelCurrent(std::get<Touched<OrbitraReminder>>(change->touched));
    co_await reminders;
    QCoro::Task<> documents = cancelCurrent(std::get<Touched<OrbitraDocument>>(change->touched));
    co_await documents;
    QCoro::Task<> vehicles = cancelCurrent(std::get<Touched<Vehicle>>(change->touched));
    co_await vehicles;
    QCoro::Task<> incomes = cancelCurrent(std::get<Touched<IncomeSource>>(change->touched));
    co_await incomes;
    if (change->limits) {
        // A limit that changes or goes takes its warnings along, as when the user changes it.
        const QList<CategoryBudget> &target = toBefore ? change->limits->first : change->limits->second;
        const QList<CategoryBudget> current = m_data.categoryBudgets;
        QCoro::Task<> cancelling = cancelLimitWarnings(current, target);
        co_await cancelling;
        planned = true;
    }
    // Applied only after the last wait, all at once, by id: a change that landed meanwhile is
    // not undone with it, nor a record brought back over it.
    std::apply(
            [this, toBefore](const auto &...lists) {
                (putTouched(listOf<typename std::decay_t<decltype(lists)>::value_type::Record>(), lists, toBefore),
                 ...);
            },
            change->touched);
    if (change->budgetBefore != change->budgetAfter)
        m_data.monthlyBudget = toBefore ? change->budgetBefore : change->budgetAfter;
    if (change->limits)
        m_data.categoryBudgets = toBefore ? change->limits->first : change->limits->second;
    if (change->extra)
        m_data.extra = toBefore ? change->extra->first : change->extra->second;
    co_await commit(planned ? Replan::Yes : Replan::No);
}

QCoro::Task<> OrbitraStore::putBudget(double value)
{
    m_data.monthlyBudget = value;
    co_await commit(Replan::No, StorePart::Budget);
}

QCoro::Task<> OrbitraStore::cancelLimitWarnings(QList<CategoryBudget> from, QList<CategoryBudget> to)
{
    for (const CategoryBudget &old : from) {
        if (!to.contains(old)) {
            QCoro::Task<> cancelling = m_planner->cancelNotifications(old);
            co_await std::move(cancelling);
        }
    }
}

UndoHistory &OrbitraStore::history()
{
    return UndoHistory::of(*this);
}

QCoro::Task<> OrbitraStore::saveReplacement(const StoreReplacement &replacement)
{
    if (!m_readOnly.isEmpty())
        throw PreferenceWriteError(toStd(m_readOnly), m_readOnly);
    // Encoded on the preference writer, as a save is; the lists share their data, so the copy
    // is cheap and the caller's replacement may change or go meanwhile.
    QList<PreferenceValue> values{
            {key(prefkeys::data), QByteArray(),
             [data = replacement.data](const TextSink &sink) { encodePayloadInPieces(data, sink); }}};
    if (!replacement.restoreId.isEmpty())
        values.append({key(prefkeys::lastRestore), replacement.restoreId.toUtf8()});
    if (replacement.darkMode)
        values.append({key(prefkeys::darkMode), *replacement.darkMode});
    if (replacement.notificationsEnabled)
        values.append({key(prefkeys::notificationsEnabled), *replacement.notificationsEnabled});
    co_await persist(m_prefs->replaceValues(std::move(values)));
}

void OrbitraStore::adoptReplacement(StoreReplacement replacement)
{
    history().clear();
    m_data = std::move(replacement.data);
    if (replacement.darkMode)
        m_darkMode = *replacement.darkMode;
    if (replacement.notificationsEnabled)
        m_notificationsEnabled = *replacement.notificationsEnabled;
    announce(everyStorePart);
}

QCoro::Task<> OrbitraStore::eraseStoredValues(std::function<void()> afterRecords,
                                              std::function<QCoro::Task<>()> finish)
{
    history().clear();
    clearData();
    m_darkMode = false;
    m_notificationsEnabled = false;
    m_readScans = true;
    m_onboardingComplete = false;
    try {
        for (const char *name : {prefkeys::data, prefkeys::darkMode, prefkeys::notificationsEnabled,
                                 prefkeys::readScans, prefkeys::statementCsvMappings, prefkeys::onboardingComplete}) {
            co_await persist(m_prefs->remove(key(name)));
            if (name == prefkeys::data && afterRecords)
                afterRecords();
        }
        if (finish) {
            QCoro::Task<> finishing = finish();
            co_await std::move(finishing);
        }
    } catch (...) {
        // What is done stays done, and the screens must show it.
        announce(everyStorePart);
        throw;
    }
    announce(everyStorePart);
}

QCoro::Task<> OrbitraStore::setDarkMode(bool value)
{
    m_darkMode = value;
    announce(StorePart::Settings);
    co_await writeFlag(prefkeys::darkMode, value);
}

QCoro::Task<> OrbitraStore::setReadScans(bool value)
{
    m_readScans = value;
    emit changed();
    co_await writeFlag(prefkeys::readScans, value);
}

QCoro::Task<bool> OrbitraStore::setNotificationsEnabled(bool requested)
{
    bool value = false;
    if (requested)
        value = co_await m_planner->requestPermissions();
    m_notificationsEnabled = value;
    co_await writeFlag(prefkeys::notificationsEnabled, value);
    announce(StorePart::Settings);
    if (value) {
        co_await syncNotifications();
    } else {
        co_await m_planner->cancelAll();
        co_await m_planner->setBackgroundDelivery(false);
    }
    co_return value;
}

QCoro::Task<> OrbitraStore::completeOnboarding()
{
    m_onboardingComplete = true;
    try {
        co_await writeFlag(prefkeys::onboardingComplete, true);
        co_await save();
    } catch (const PreferenceWriteError &) {
        // The user is set up all the same: the failure is shown until a later save succeeds,
        // which then carries the flag too.
        announce(StorePart::Settings);
        throw;
    }
    announce(StorePart::Settings);
}

QCoro::Task<> OrbitraStore::syncNotifications()
{
    if (!m_notificationsEnabled || !m_planner->canPlan())
        co_return;
    co_await m_planner->planAll(m_data, m_clock->nowUsecSinceEpoch(), false);
}

}  // namespace orbitra
