// Pictures of the search screen over the sample household, mounted over the window as the
// shell will push it: no text, no result, one record of every kind found by one word (a
// document among them by its text alone), and a match inside a document.

#include "shots.h"

#include "calendar/reminderoperations.h"
#include "core/background.h"
#include "core/clock.h"
#include "core/store.h"
#include "documents/documenttextindex.h"
#include "money/moneyoperations.h"
#include "vehicles/vehicleoperations.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

using namespace orbitra;

namespace {

// Holds the one search page that is open, and builds the pictures that show it. Each prepare step
// creates the page from QML over the window, after making sure the sample records and the document
// text exist, and then sets the section filter and the query on the page's model. The finish step
// deletes the page, so every picture starts from a new one, while the records stay in the store
// for the pictures that follow.
QPointer<QQuickItem> page;

OrbitraStore *storeOf(QQuickWindow *window)
{
    return window->property("store").value<OrbitraStore *>();
}

// One record of each kind named after the harbour, and the text of the first document.
void addPictureRecords(OrbitraStore *store)
{
    // This runs again for every picture, because the page is rebuilt each time. The bill stands
    // for the whole set: when it's there, nothing is added twice.
    for (const Bill &b : store->bills())
        if (b.id == QLatin1String("shot-harbour"))
            return;
    const DateTime now = store->clock().now();
    // One id serves every kind of record, as each kind is saved by its own operation.
    const QString id = QStringLiteral("shot-harbour");
    // Elapsed time is in microseconds: 864e8 is one day (86,400 seconds), so this bill falls due
    // in six days and the income below in twenty.
    runInBackground(upsertBill(*store, {.id = id, .name = "Harbour mooring fee", .amount = 45, .dueDate = now.addElapsedUsecs(864e8 * 6),
                                       .category = "Housing"}), QStringLiteral("picture bill"));
    runInBackground(upsertExpense(*store, {.id = id, .description = "Lunch at the harbour", .amount = 12.5, .date = now,
                                          .category = "Food"}), QStringLiteral("picture expense"));
    runInBackground(upsertIncome(*store, {.id = id, .name = "Harbour flat rent", .amount = 650, .nextDate = now.addElapsedUsecs(864e8 * 20),
                                         .category = "Rental income"}), QStringLiteral("picture income"));
    runInBackground(upsertSavingsGoal(*store, {.id = id, .name = "Harbour sailing course", .targetAmount = 900, .currentAmount = 340}),
                    QStringLiteral("picture goal"));
    runInBackground(upsertReminder(*store, {.id = id, .title = "Walk round the harbour", .when = DateTime(now.date().addDays(3), 10)}),
                    QStringLiteral("picture item"));
    // The name is a single space, so the word searched for stands only in the make and model.
    runInBackground(upsertVehicle(*store, {.id = id, .name = " ", .makeModel = "Harbour Marine trailer", .registration = "hb19 kte",
                                          .mileage = 4210}), QStringLiteral("picture vehicle"));
    // Lets the event loop run so that the saves started above can get on before the page is built.
    settle(200);
    if (!store->documents().isEmpty()) {
        const OrbitraDocument &d = store->documents().first();
        // The text holds both "harbour" and "premium", so this document can answer the results
        // picture as well as the content match.
        DocumentTextIndex::shared().put(d.id, d.path,
            QStringLiteral("Policy schedule. Your annual premium is £312.40, payable by direct debit. Cover applies "
                           "while the boat is kept at the harbour marina or on its registered trailer."));
    }
}

QQuickItem *openSearch(QQuickWindow *window)
{
    if (page)
        return page;
    // The pictures' index lives in a folder of their own, never beside the user's data.
    static QTemporaryDir indexFolder;
    // Must come before the records are added, because that step also puts a document's text into
    // this shared index. The folder is static, so later calls set the same path again.
    DocumentTextIndex::shared().setFilePath(indexFolder.filePath(QStringLiteral("document-text.json")));
    OrbitraStore *store = storeOf(window);
    QQmlEngine *engine = qmlEngine(window);
    if (!store || !engine)
        return nullptr;
    addPictureRecords(store);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Orbitra/SearchPage.qml")));
    // The store is handed over as an initial property, so it's already set when the page's
    // bindings are first evaluated.
    QObject *made = component.createWithInitialProperties({{QStringLiteral("store"), QVariant::fromValue(store)}});
    page = qobject_cast<QQuickItem *>(made);
    // Null when the QML failed to load, or when its root isn't a visual item; in the second case
    // the object exists and has to be deleted here.
    if (!page) {
        qWarning("orbitra-screens: %s", qPrintable(component.errorString()));
        delete made;
        return nullptr;
    }
    // This sets only the visual parent, which the page needs to be drawn. It gives the window no
    // ownership, so closeSearch must delete the page.
    page->setParentItem(window->contentItem());
    // The size is copied once and doesn't follow a later resize of the window.
    page->setSize(window->contentItem()->size());
    page->setZ(1000);
    page->forceActiveFocus();
    return page;
}

std::function<void(QQuickWindow *)> search(const QString &query, const QString &section = QStringLiteral("All"))
{
    // Captures by value, since the returned function runs long after the query and section
    // arguments are gone.
    return [=](QQuickWindow *window) {
        QQuickItem *p = openSearch(window);
        if (!p)
            return;
        QObject *model = p->property("model").value<QObject *>();
        model->setProperty("sectionFilter", section);
        model->setProperty("query", query);
    };
}

void closeSearch(QQuickWindow *)
{
    // Deleting a null pointer does nothing, so this also holds when the page was never created.
    delete page;
    page = nullptr;
}

}  // namespace

QList<Shot> searchShots()
{
    return {
        {QStringLiteral("search-empty"), search(QString()), closeSearch},
        {QStringLiteral("search-no-results"), search(QStringLiteral("zebra crossing")), closeSearch},
        {QStringLiteral("search-results"), search(QStringLiteral("harbour")), closeSearch},
        {QStringLiteral("search-content-match"), search(QStringLiteral("premium"), QStringLiteral("Documents")), closeSearch},
    };
}
