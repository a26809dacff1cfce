// Pictures of the Reports page over the sample household: each chart, a chart's table, the
// keyboard's selection of a bar, and the records behind a bar.

#include "shots.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

namespace {

// Builds the pictures of the Reports page. Most prepare steps go through one helper that selects
// the tab, has the shell open the reports and waits before looking the page up by its object name;
// the step then scrolls to a section, presses a toggle, selects a bar or opens a cell. The page
// pointer is null when the shell or page isn't found, and the steps check for that. Every picture
// ends by asking the shell to close the reports, so the next one opens them afresh.
QQuickItem *reportsPage(QQuickWindow *window)
{
    auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell"));
    if (!shell)
        return nullptr;
    shell->setProperty("index", 1);
    QMetaObject::invokeMethod(shell, "openReports");
    settle(300);
    return shell->findChild<QQuickItem *>(QStringLiteral("reportsPage"));
}

void closeReports(QQuickWindow *window)
{
    if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
        QMetaObject::invokeMethod(shell, "closeReports");
}

// Scrolls the page so that the named section is at the top.
void showSection(QQuickItem *page, const char *name)
{
    // The lookup goes by objectName through the whole tree below the page, so renaming a section
    // in QML leaves this null and the picture unscrolled, with no error.
    auto *section = page ? page->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    auto *flick = page ? page->findChild<QQuickItem *>(QStringLiteral("pageFlickable")) : nullptr;
    if (!section || !flick)
        return;
    auto *content = flick->property("contentItem").value<QQuickItem *>();
    // Mapping into the content item gives a position that doesn't depend on the current scroll. A
    // section at 500 scrolls to 484, which keeps 16 pixels of space above its heading.
    scrollPageTo(page, section->mapToItem(content, QPointF(0, 0)).y() - 16);
}

}  // namespace

QList<Shot> reportShots()
{
    return {
        {QStringLiteral("reports"), [](QQuickWindow *window) { reportsPage(window); }, closeReports},
        {QStringLiteral("reports-flow"), [](QQuickWindow *window) { showSection(reportsPage(window), "flowSection"); },
         closeReports},
        {QStringLiteral("reports-trend"), [](QQuickWindow *window) { showSection(reportsPage(window), "trendSection"); },
         closeReports},
        {QStringLiteral("reports-budgets"),
         [](QQuickWindow *window) { showSection(reportsPage(window), "reportsFurtherSections"); }, closeReports},
        {QStringLiteral("reports-table"),
         [](QQuickWindow *window) {
             QQuickItem *page = reportsPage(window);
             // Invoking the signal runs the toggle's click handlers without a mouse event.
             if (auto *toggle = page ? page->findChild<QObject *>(QStringLiteral("flowSection_tableToggle")) : nullptr)
                 QMetaObject::invokeMethod(toggle, "clicked");
             // Gives the event loop time to react to the click, since the next line looks the
             // table up by name and needs its final position.
             settle(100);
             showSection(page, "flowSection_table");
         },
         closeReports},
        {QStringLiteral("reports-selection"),
         [](QQuickWindow *window) {
             QQuickItem *page = reportsPage(window);
             if (auto *chart = page ? page->findChild<QQuickItem *>(QStringLiteral("spendingChart")) : nullptr) {
                 chart->forceActiveFocus(Qt::TabFocusReason);
                 // Two below the count, so 12 months select 10.
                 chart->setProperty("selectedMonth", chart->property("monthCount").toInt() - 2);
             }
         },
         closeReports},
        {QStringLiteral("reports-records"),
         [](QQuickWindow *window) {
             QQuickItem *page = reportsPage(window);
             if (page) {
                 const int month = page->property("model").value<QObject *>()->property("monthLabels").toStringList().size() - 2;
                 // Functions written in QML with untyped parameters take QVariant, so the plain
                 // numbers must be wrapped or the call finds no match.
                 QMetaObject::invokeMethod(page, "openCell", Q_ARG(QVariant, 1), Q_ARG(QVariant, 1), Q_ARG(QVariant, month));
             }
         },
         closeReports},
    };
}
