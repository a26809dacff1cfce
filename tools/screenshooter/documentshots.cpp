// Pictures of the document editor dialog: as it opens after an import, with an expiry date
// and alerts, and editing a record filed under a category the list does not offer.

#include "shots.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/store.h"
#include "documents/documentvalue.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

using namespace orbitra;

namespace {

const QString importedId = QStringLiteral("shot-doc-imported");
const QString customId = QStringLiteral("shot-doc-custom");

OrbitraStore *storeOf(QQuickWindow *window)
{
    return window->property("store").value<OrbitraStore *>();
}

// Adds the picture documents through the store's own operation, once per window.
void addPictureDocuments(OrbitraStore *store)
{
    for (const OrbitraDocument &d : store->documents()) {
        if (d.id == importedId)
            return;
    }
    const DateTime now = store->clock().now();

    OrbitraDocument imported;
    imported.id = importedId;
    imported.name = QStringLiteral("Home insurance policy 2025");
    imported.path = QStringLiteral("/nonexistent/Orbitra/Documents/1.pdf");
    imported.addedAt = now;
    imported.category = QStringLiteral("Insurance");
    imported.notes = QStringLiteral("Policy HX-204-118, renews each spring");
    imported.tags = {QStringLiteral("house"), QStringLiteral("renewal")};
    imported.expiryDate = DateTime(now.date().addDays(365));
    imported.warningDays = {30, 7, 0};
    imported.managed = true;

    OrbitraDocument custom;
    custom.id = customId;
    custom.name = QStringLiteral("Workplace pension statement");
    custom.path = QStringLiteral("/nonexistent/statements/pension.pdf");
    custom.addedAt = DateTime(now.date().addDays(-400), 9);
    custom.category = QStringLiteral("Pension papers");  // from an older version's own list
    custom.notes = QStringLiteral(
        "Annual statement from the employer's scheme.\nMember number 55-1093-77.\nTransfer value quoted on "
        "page 3; projected pot at 67 on page 4.\nKeep beside last year's statement to compare the fees.\n"
        "Ask HR about salary sacrifice before April.");
    custom.tags = {QStringLiteral("pension"), QStringLiteral("work"), QStringLiteral("annual"),
                   QStringLiteral("retirement")};
    custom.favorite = true;
    custom.warningDays = {60, 14};

    for (const OrbitraDocument &d : {imported, custom})
        runInBackground(store->updateDocument(d), QStringLiteral("picture document"));
    settle(100);
}

QPointer<QObject> openDialog;

// Opens the dialog over the window as Dialogs.showDocumentEditorDialog does.
void openEditor(QQuickWindow *window, const QString &id, bool newDocument)
{
    OrbitraStore *store = storeOf(window);
    QQmlEngine *engine = qmlEngine(window);
    if (!store || !engine)
        return;
    addPictureDocuments(store);
    QVariant document;
    for (const OrbitraDocument &d : store->documents()) {
        if (d.id == id)
            document = documentValue(d);
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Orbitra/DocumentEditorDialog.qml")));
    QObject *dialog = component.beginCreate(engine->rootContext());
    if (!dialog) {
        qWarning("orbitra-screens: %s", qPrintable(component.errorString()));
        return;
    }
    dialog->setParent(window->contentItem());
    component.setInitialProperties(dialog, {{QStringLiteral("store"), QVariant::fromValue(store)},
                                            {QStringLiteral("document"), document},
                                            {QStringLiteral("newDocument"), newDocument}});
    component.completeCreate();
    QObject::connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    QMetaObject::invokeMethod(dialog, "open");
    openDialog = dialog;
}

// The end of the form: the expiry row and its alerts.
void scrollToEnd()
{
    auto *scroll = openDialog ? openDialog->findChild<QQuickItem *>(QStringLiteral("dialogScroll")) : nullptr;
    if (!scroll)
        return;
    const qreal most = scroll->property("contentHeight").toReal() - scroll->height();
    scroll->setProperty("contentY", std::max<qreal>(0, most));
}

void closeEditor(QQuickWindow *)
{
    if (openDialog)
        QMetaObject::invokeMethod(openDialog, "close");
    openDialog = nullptr;
    settle(200);
}

}  // namespace

QList<Shot> documentShots()
{
    return {
        {QStringLiteral("document-editor-new"),
         [](QQuickWindow *window) { openEditor(window, importedId, true); }, closeEditor},
        {QStringLiteral("document-editor-new-end"),
         [](QQuickWindow *window) {
             openEditor(window, importedId, true);
             settle(250);
             scrollToEnd();
         },
         closeEditor},
        {QStringLiteral("document-editor-edit"),
         [](QQuickWindow *window) { openEditor(window, customId, false); }, closeEditor},
        {QStringLiteral("document-editor-edit-end"),
         [](QQuickWindow *window) {
             openEditor(window, customId, false);
             settle(250);
             scrollToEnd();
             // Keyboard focus as Tab leaves it, on the favourite row.
             if (auto *row = openDialog ? openDialog->findChild<QQuickItem *>(QStringLiteral("favoriteRow")) : nullptr)
                 row->forceActiveFocus(Qt::TabFocusReason);
         },
         closeEditor},
    };
}
