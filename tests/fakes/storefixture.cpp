/*
 * Runs a store over fakes: preferences are seeded, the store loads from them, and the saved
 * payload can be parsed back. The notification fake records cancellations instead of carrying them
 * out.
 */
#include "fakes/storefixture.h"

#include "profile/backupoperations.h"

#include <QCoroTimer>

#include <chrono>

namespace orbitra::test {

QCoro::Task<> RecordingNotificationService::cancel(const QString &key)
{
    // Recorded before the wait, so the list shows the order in which cancels started.
    cancelled.append(key);
    if (yieldOnCancel) {
        using namespace std::chrono_literals;
        co_await QCoro::sleepFor(1ms);
    }
}

QCoro::Task<> RecordingNotificationService::apply(NotificationBatch batch)
{
    // Single cancels go through cancel() and so yield as well. Steps of other kinds leave no
    // record.
    for (const NotificationBatch::Step &step : batch.steps()) {
        if (step.kind == ScheduleChange::Cancel)
            co_await cancel(step.key);
        else if (step.kind == ScheduleChange::CancelRecord)
            cancelledRecords.append(step.payload);
        else if (step.kind == ScheduleChange::CancelAll)
            ++cancelledAll;
    }
}

void StoreFixture::load()
{
    QCoro::waitFor(loadStore(store));
}

void StoreFixture::load(const StoreData &data)
{
    // The preferences have to be filled before load() reads them.
    prefs.values.insert(QString::fromLatin1(prefkeys::data), QString::fromStdString(encodePayload(data)));
    prefs.values.insert(QString::fromLatin1(prefkeys::onboardingComplete), true);
    load();
}

Json StoreFixture::savedPayload() const
{
    const QVariant text = prefs.values.value(QString::fromLatin1(prefkeys::data));
    if (!text.isValid())
        return Json();
    return Json::parse(text.toString().toStdString());
}

}  // namespace orbitra::test
