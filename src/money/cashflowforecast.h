#pragma once

#include "core/datetime.h"

#include <QList>
#include <QString>

namespace orbitra {

struct StoreData;

// A bill or a payday expected within a forecast, on the day it falls.
struct ForecastEvent {
    DateTime date;  // the day it counts on: today for one already due
    int day = 0;    // days after today
    QString name;
    double amount = 0;  // what it does to the cash: negative for a bill
    bool payday = false;
};

// The cash expected at the end of each of the next days: this month's cash left now, less
// the average daily spending of the last three months for every day after today, with each
// unpaid bill and each active payday on its date and on the dates its recurrence gives after
// it. A bill or payday whose date has passed without being paid or received counts today,
// once. Bills count here one by one, so the daily average leaves them out: it is the daily
// expenses and vehicle costs of the three calendar months before this one, over their days.
struct CashFlowForecast {
    DateTime today;
    int days = 0;
    double start = 0;          // cashRemainingForMonth(today)
    double dailySpending = 0;  // averageDailySpending(today)
    QList<double> balances;    // end of day 0 (today) … days, days + 1 of them
    QList<ForecastEvent> events;  // by date; on one day, bills before paydays, each in store order
    int lowestDay = 0;            // the first day of the lowest balance
    double lowest = 0;

    DateTime lowestDate() const;
    // "Lowest: £212.40 on 27 Mar"
    QString lowestText() const;
    // How many events fall on or before the lowest day: the ones behind it.
    qsizetype eventsBehindLowest() const;
};

CashFlowForecast cashFlowForecast(const StoreData &data, const DateTime &now, int days);
// Daily expenses and vehicle costs of the three calendar months before now's, over their days.
double averageDailySpending(const StoreData &data, const DateTime &now);

}  // namespace orbitra
