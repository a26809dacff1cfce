#pragma once

#include "core/datetime.h"
#include "core/store.h"
#include "core/storefollower.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orbitra {

class CalendarEntry;

// "Good morning", "Good afternoon" or "Good evening" by the hour of `now`.
QString greetingFor(const DateTime &now);
// The Home frame's subtitle: the greeting and today, e.g. "Good morning • Tuesday, 4 March".
QString homeSubtitle(const DateTime &now);
// A day relative to now for the Home tiles and the vehicle card: "Tomorrow", a short weekday
// ("Thu") from 2 to 6 days ahead, else "4 Mar".
QString homeEntryDate(const DateTime &date, const DateTime &now);
// The same in the hero's sub-line: "today", "tomorrow", "4 Mar" beyond 6 days, else the
// weekday ("Thursday"), also for past days.
QString friendlyWhen(const DateTime &date, const DateTime &now);

// What the Home screen shows, recomputed from the store and its clock on every announcement.
// Lists are plain values for the screen's repeaters: every list here is short by design.
class HomePageModel : public StoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString subline READ subline NOTIFY changed)
    Q_PROPERTY(QString heroIcon READ heroIcon NOTIFY changed)
    Q_PROPERTY(QVariantList moneyStrip READ moneyStrip NOTIFY changed)
    Q_PROPERTY(int todayCount READ todayCount NOTIFY changed)
    Q_PROPERTY(QString todayCountText READ todayCountText NOTIFY changed)
    Q_PROPERTY(QVariantList today READ today NOTIFY changed)
    Q_PROPERTY(int attentionCount READ attentionCount NOTIFY changed)
    Q_PROPERTY(QVariantList attention READ attention NOTIFY changed)
    Q_PROPERTY(QVariantList comingUp READ comingUp NOTIFY changed)
    Q_PROPERTY(QVariantMap moneySummary READ moneySummary NOTIFY changed)
    Q_PROPERTY(QVariantMap vehicleCard READ vehicleCard NOTIFY changed)
    Q_PROPERTY(QVariantMap documentCard READ documentCard NOTIFY changed)
    Q_PROPERTY(QVariantMap savingsCard READ savingsCard NOTIFY changed)

public:
    explicit HomePageModel(QObject *parent = nullptr);

    QString subtitle() const { return m_subtitle; }
    QString headline() const { return m_headline; }
    QString subline() const { return m_subline; }
    QString heroIcon() const { return m_heroIcon; }
    // Four {label, icon, value}: "Cash left this month", "Income", "Spent", "Saved".
    QVariantList moneyStrip() const { return m_moneyStrip; }
    int todayCount() const { return m_todayCount; }
    QString todayCountText() const { return m_todayCountText; }
    // Timeline tiles: a calendar card plus "time", the label at the right.
    QVariantList today() const { return m_today; }
    int attentionCount() const { return m_attentionCount; }
    // {kind, id, record, icon, title, subtitle, trailing, accessibleName}, at most 2 of each kind.
    QVariantList attention() const { return m_attention; }
    QVariantList comingUp() const { return m_comingUp; }
    // {hasData, hasBudget, headline, progress, values: [{label, value}], accessibleName}.
    QVariantMap moneySummary() const { return m_moneySummary; }
    // Empty without vehicles, else {vehicleId, name, line, deadlineLabel, deadlineWhen}.
    QVariantMap vehicleCard() const { return m_vehicleCard; }
    // Empty when no document expires soon or was opened, else {record, name, icon, line,
    // trailing, expiring}.
    QVariantMap documentCard() const { return m_documentCard; }
    // Empty without goals, else the first goal's card: {id, title, line, amount, action,
    // share, done}.
    QVariantMap savingsCard() const { return m_savingsCard; }

    // Whether the store still holds a vehicle with this id (an alert may outlive it).
    Q_INVOKABLE bool hasVehicle(const QString &id) const;

    void recompute() override;

protected:
    // Every record list, and the budget; each part of the screen is made again only when what
    // it reads changed.
    StoreParts reads() const override { return datedParts | moneyParts; }
    void recomputeFor(StoreParts parts) override;

private:
    // What the dated lists, the attention section, the hero and the vehicle and document
    // cards read; and what the money strip and summary read.
    static constexpr StoreParts datedParts = StoreParts::fromInt(
        unsigned(StorePart::Reminders) | unsigned(StorePart::Bills) | unsigned(StorePart::IncomeSources)
        | unsigned(StorePart::Vehicles) | unsigned(StorePart::Documents));
    static constexpr StoreParts moneyParts = StoreParts::fromInt(
        unsigned(StorePart::Bills) | unsigned(StorePart::IncomeSources) | unsigned(StorePart::Expenses)
        | unsigned(StorePart::SavingsGoals) | unsigned(StorePart::Vehicles) | unsigned(StorePart::Budget));

    void rebuild(StoreParts parts);
    void rebuildDated(const OrbitraStore &s, const DateTime &now);
    void rebuildMoney(const OrbitraStore &s, const DateTime &now);

    QString m_subtitle;
    QString m_headline;
    QString m_subline;
    QString m_heroIcon;
    QVariantList m_moneyStrip;
    int m_todayCount = 0;
    QString m_todayCountText;
    QVariantList m_today;
    int m_attentionCount = 0;
    QVariantList m_attention;
    QVariantList m_comingUp;
    QVariantMap m_moneySummary;
    QVariantMap m_vehicleCard;
    QVariantMap m_documentCard;
    QVariantMap m_savingsCard;
};

}  // namespace orbitra
