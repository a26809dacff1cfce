#pragma once

#include "core/payload.h"

#include <QCoroTask>

namespace orbitra {

// What the store needs of the notifications after it changes records: the warnings of one
// record cancelled before it changes or goes, and the whole plan made again after a commit.
// The notification service implements it; core never names the service.
class NotificationPlanner {
public:
    virtual ~NotificationPlanner() = default;

    // False while the desktop's notifications could not be reached: nothing is planned then.
    virtual bool canPlan() const = 0;
    // Every warning of the records due strictly after nowUsec, as one change of the schedule;
    // with replaceAll, everything scheduled before goes in the same change.
    virtual QCoro::Task<> planAll(const StoreData &data, qint64 nowUsec, bool replaceAll) = 0;
    // A record's fixed keys and every entry still scheduled under its payload.
    virtual QCoro::Task<> cancelNotifications(const Bill &bill) = 0;
    virtual QCoro::Task<> cancelNotifications(const IncomeSource &income) = 0;
    virtual QCoro::Task<> cancelNotifications(const Vehicle &vehicle) = 0;
    virtual QCoro::Task<> cancelNotifications(const OrbitraDocument &document) = 0;
    virtual QCoro::Task<> cancelNotifications(const OrbitraReminder &reminder) = 0;
    // Every warning of a category's limit, for its limit is about to change or go.
    virtual QCoro::Task<> cancelNotifications(const CategoryBudget &budget) = 0;
    virtual QCoro::Task<> cancelAll() = 0;
    // Answers whether the user let Orbitra notify.
    virtual QCoro::Task<bool> requestPermissions() = 0;
    // Delivery while Orbitra is closed.
    virtual QCoro::Task<> setBackgroundDelivery(bool on) = 0;
};

}  // namespace orbitra
