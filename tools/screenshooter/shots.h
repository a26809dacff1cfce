#pragma once

#include <QList>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

// One picture: prepare brings the window to the state to take, finish (optional) closes what
// prepare opened so that the next picture starts from the tab alone.
struct Shot {
    QString name;
    std::function<void(QQuickWindow *)> prepare;
    std::function<void(QQuickWindow *)> finish = {};
};

// Runs the event loop for ms milliseconds.
void settle(int ms);
// Scrolls a tab's page so that y is at the top of its view, as far as the page goes.
void scrollPageTo(QQuickItem *page, qreal y);

// Pictures taken over the sample household, after the tabs.
QList<Shot> homeShots();
QList<Shot> moneyShots();
// The bank statement review, opened from the Money tab.
QList<Shot> statementShots();
QList<Shot> vehicleShots();
QList<Shot> documentShots();
// The inbox folder's offer and review, over files written at run time.
QList<Shot> inboxShots();
QList<Shot> calendarShots();
// The search screen, mounted over the window.
QList<Shot> searchShots();
QList<Shot> profileShots();
// The Reports page over the Money tab.
QList<Shot> reportShots();
// Over a household locked with the PIN 2468.
QList<Shot> lockShots();
// Unlocks that household with its PIN, when it is locked.
void unlockPictureHousehold(QQuickWindow *window);
// The Profile tab of that household once unlocked, with notifications on.
QList<Shot> profileLockedShots();
