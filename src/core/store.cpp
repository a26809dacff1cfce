#include "core/store.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/jsonform.h"
#include "core/undohistory.h"
#include "platform/preferencestore.h"

#include <QDir>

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
        m_data = readPayload(std::string_view(text->constData(), size_t(text->size())));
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
    std::function<std::string()> encode = [data = m_data] { return encodePayload(data); };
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
    if (before.monthlyBudget != after.monthlyBudget || before.extra != after.extra)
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
    QCoro::Task<> saving = save();
    announce(parts);
    co_await std::move(saving);
    if (replan == Replan::Yes)
        co_await syncNotifications();
}

void OrbitraStore::clearData()
{
    m_data = StoreData{};
}

QCoro::Task<> OrbitraStore::changeData(std::function<void(StoreData &)> edit, Replan replan, QString step)
{
    // The lists share their data with this copy until edit changes them: what it changed shows.
    const StoreData previous = m_data;
    const double before = m_data.monthlyBudget;
    edit(m_data);
    const StoreParts parts = partsChangedBetween(previous, m_data);
    // A change that cannot be undone (a reset) takes the steps before it along: undoing one
    // would put a record back over it.
    if (step.isEmpty()) {
        history().clear();
    } else if (before != m_data.monthlyBudget) {
        const double after = m_data.monthlyBudget;
        // Only the budget goes back: a record changed since keeps its change.
        const auto putBudget = [](double value) {
            return [value](OrbitraStore &store) -> QCoro::Task<> {
                QCoro::Task<> putting = store.putBudget(value);
                return putting;
            };
        };
        history().record({.text = step, .recordId = {}, .undo = putBudget(before), .redo = putBudget(after), .files = {}});
    }
    co_await commit(replan, parts);
}

QCoro::Task<> OrbitraStore::putBudget(double value)
{
    m_data.monthlyBudget = value;
    co_await commit(Replan::No, StorePart::Budget);
}

UndoHistory &OrbitraStore::history()
{
    return UndoHistory::of(*this);
}

QCoro::Task<> OrbitraStore::saveReplacement(const StoreReplacement &replacement)
{
    if (!m_readOnly.isEmpty())
        throw PreferenceWriteError(toStd(m_readOnly), m_readOnly);
    QList<PreferenceValue> values{{key(prefkeys::data), payloadBytesOf(replacement.data)}};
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
    m_onboardingComplete = false;
    try {
        for (const char *name : {prefkeys::data, prefkeys::darkMode, prefkeys::notificationsEnabled,
                                 prefkeys::onboardingComplete}) {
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
