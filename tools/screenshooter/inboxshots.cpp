// Pictures of the inbox folder's offer on the Documents tab and of its review, over files
// written at run time: three that can be added and one too large to.

#include "shots.h"

#include "core/store.h"
#include "documents/documentinbox.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <QCoroTask>

using namespace orbitra;

namespace {

// Each shot first fills one temporary inbox folder with fillInbox, then opens a page and waits for
// it to come to rest. clearInbox is the finish step of them all and takes the folder away from the
// inbox again, because the shots share one window and one store. `review` carries the open review
// from the step that finds it to clearInbox, which closes it.
QPointer<QObject> review;

DocumentInbox *fillInbox(QQuickWindow *window)
{
    auto *store = window->property("store").value<OrbitraStore *>();
    if (!store)
        return nullptr;
    // Static, so the files outlive this call and later shots use the same path.
    static QTemporaryDir folder;
    const QDir dir(folder.path());
    for (const auto &[name, size] : {std::pair{"Car insurance renewal.pdf", 184000}, {"Council tax 2025.pdf", 92000},
                                     {"Passport scan.jpg", 1460000}})
        if (QFile file(dir.filePath(QString::fromUtf8(name))); file.open(QIODevice::WriteOnly))
            file.resize(size);
    // One byte over the limit is the smallest size that exceeds it.
    if (QFile huge(dir.filePath(QStringLiteral("Holiday video.mp4"))); huge.open(QIODevice::WriteOnly))
        huge.resize(DocumentInbox::largestFile + 1);
    DocumentInbox &inbox = DocumentInbox::of(*store);
    inbox.setStabilityWindow(0);
    // clearInbox changes the folder after each shot, so it is set again here. The wait makes sure
    // it is in place before the scan.
    if (inbox.folder() != folder.path())
        QCoro::waitFor(inbox.setFolder(folder.path()));
    inbox.scan();
    return &inbox;
}

QQuickItem *documentsPage(QQuickWindow *window)
{
    // Index 4 is "documents" in main's list of tabs, counted from 0.
    if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
        shell->setProperty("index", 4);
    return window->findChild<QQuickItem *>(QStringLiteral("documentsPage"));
}

void clearInbox(QQuickWindow *window)
{
    // Null for shots that open no review, and once the review has been destroyed.
    if (review)
        QMetaObject::invokeMethod(review, "close");
    review = nullptr;
    if (auto *store = window->property("store").value<OrbitraStore *>())
        QCoro::waitFor(DocumentInbox::of(*store).setFolder(QString()));
    settle(250);
}

}  // namespace

QList<Shot> inboxShots()
{
    return {
        {QStringLiteral("documents-inbox-offer"),
         [](QQuickWindow *window) {
             fillInbox(window);
             if (QQuickItem *page = documentsPage(window))
                 scrollPageTo(page, 0);
             settle(300);
         },
         clearInbox},
        {QStringLiteral("documents-inbox-review"),
         [](QQuickWindow *window) {
             fillInbox(window);
             QQuickItem *page = documentsPage(window);
             settle(200);
             if (page)
                 QMetaObject::invokeMethod(page, "reviewInbox");
             settle(400);
             review = window->findChild<QObject *>(QStringLiteral("inboxReview"));
         },
         clearInbox},
        {QStringLiteral("profile-inbox-folder"),
         [](QQuickWindow *window) {
             fillInbox(window);
             if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
                 shell->setProperty("index", 5);
             settle(300);
             auto *page = window->findChild<QQuickItem *>(QStringLiteral("profilePage"));
             auto *row = window->findChild<QQuickItem *>(QStringLiteral("inboxFolderRow"));
             // Leaves 200 pixels above the row. A row at 150 gives -50, which scrollPageTo raises
             // to 0.
             if (page && row)
                 scrollPageTo(page, row->mapToItem(page, QPointF(0, 0)).y() - 200);
             settle(300);
         },
         clearInbox},
    };
}
