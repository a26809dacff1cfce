#pragma once

#include "core/clock.h"
#include "core/store.h"
#include "fakes/fakepreferencestore.h"
#include "notifications/notificationservice.h"
#include "security/securityservice.h"

#include <QStringList>

namespace orbitra::test {

// Records every key cancelled, one by one even when they come as one batch. With
// yieldOnCancel each cancel waits for the event loop, so operations started one after another
// interleave at their cancels as they do on screen.
class RecordingNotificationService : public OrbitraNotificationService {
public:
    QStringList cancelled;
    QStringList cancelledRecords;  // payloads whose every entry was cancelled
    int cancelledAll = 0;          // times everything was cancelled
    bool yieldOnCancel = false;

    QCoro::Task<> cancel(const QString &key) override;
    QCoro::Task<> apply(NotificationBatch batch) override;
};

// A store over fakes at a fixed moment: 5 March 2025, 12:00.
struct StoreFixture {
    ManualClock clock{DateTime(QDate(2025, 3, 5), 12)};
    FakePreferenceStore prefs;
    RecordingNotificationService notifications;
    OrbitraSecurityService security;
    OrbitraStore store{&notifications, &prefs, &clock};

    void load();
    // Loads the store from these records, as if they had been saved before.
    void load(const StoreData &data);
    // The payload last written, parsed; null when nothing was written.
    Json savedPayload() const;
};

}  // namespace orbitra::test
