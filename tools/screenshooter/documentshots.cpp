// Pictures of the Documents tab and the details of each kind of file, over documents made at
// run time: a two-page PDF, a PNG photo, a text file with a .pdf name, a file without an
// extension, an external file and a record whose file has gone.

#include "shots.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/store.h"
#include "documents/documentvalue.h"
#include "documents/documentvault.h"
#include "platform/documentlauncher.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

using namespace orbitra;

namespace {

// Gives null when the property is missing or of another type; the functions that add documents or
// open dialogs return early in that case.
OrbitraStore *storeOf(QQuickWindow *window)
{
    return window->property("store").value<OrbitraStore *>();
}

// Sets the shell to index 4 before searching, so a call switches to this tab even when the caller
// ignores the result.
QQuickItem *documentsPage(QQuickWindow *window)
{
    if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
        shell->setProperty("index", 4);
    return window->findChild<QQuickItem *>(QStringLiteral("documentsPage"));
}

// Where the picture files are made; it lives as long as the program.
QString sourceFolder()
{
    // Being a static local, the folder is created on the first call and each later call gives the
    // same path. QTemporaryDir removes it with its contents when the program ends normally.
    static QTemporaryDir folder;
    return folder.path();
}

void writePdf(const QString &path)
{
    QPdfWriter pdf(path);
    pdf.setTitle(QStringLiteral("Home insurance policy"));
    // At 72 dots per inch one painter unit is one point, so the positions and sizes below can be
    // read as points.
    pdf.setResolution(72);
    // Declared after the writer and so destroyed before it, which finishes the drawing while the
    // writer still exists.
    QPainter painter(&pdf);
    for (int page = 1; page <= 2; ++page) {
        // The writer starts with a page already open, so a new one is asked for only ahead of page
        // 2; asking each time would put a blank page at the front.
        if (page > 1)
            pdf.newPage();
        painter.fillRect(QRect(40, 40, 515, 70), QColor(0x1f, 0x4e, 0x79));
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Open Sans"), 22, QFont::Bold));
        painter.drawText(QRect(56, 40, 500, 70), Qt::AlignVCenter, QStringLiteral("Home insurance policy"));
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("Open Sans"), 12));
        const QStringList lines{QStringLiteral("Policy number HX-2291-0456"), QStringLiteral("Cover: buildings and contents"),
                                QStringLiteral("Renewal: 14 April 2025"), QStringLiteral("Page %1 of 2").arg(page)};
        // The four lines land at 150, 178, 206 and 234, clear of the grey bars that begin at 300.
        int y = 150;
        for (const QString &line : lines) {
            painter.drawText(56, y, line);
            y += 28;
        }
        // Bars of uneven length stand in for body text. Row 0 is 400 wide, row 4 is 400 - 148 =
        // 252, and row 5 wraps round to 400 - 25 = 375. The last bar starts at 638.
        for (int row = 0; row < 14; ++row)
            painter.fillRect(QRect(56, 300 + row * 26, 400 - (row * 37) % 160, 10), QColor(0xcc, 0xcc, 0xcc));
    }
}

void writePng(const QString &path)
{
    QImage image(640, 420, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 420);
    sky.setColorAt(0, QColor(0x7d, 0xb9, 0xe8));
    sky.setColorAt(1, QColor(0xf4, 0xd0, 0x8a));
    // A QImage made from a size and format starts with undefined pixels, so this fill over the
    // whole picture has to come before anything else is drawn.
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x3b, 0x6e, 0x3f));
    painter.setPen(Qt::NoPen);
    // The centre lies below the picture's lower edge of 420, so only the top of the ellipse shows,
    // as a hill rising to y = 300. The second one rises to 320.
    painter.drawEllipse(QPoint(160, 520), 360, 220);
    painter.setBrush(QColor(0x2c, 0x55, 0x30));
    painter.drawEllipse(QPoint(520, 540), 320, 220);
    painter.setBrush(QColor(0xff, 0xf3, 0xc4));
    painter.drawEllipse(QPoint(500, 110), 46, 46);
    // Painting ends before the save, so that the image is complete and no longer in use by the
    // painter when it is written out.
    painter.end();
    image.save(path);
}

// Replaces whatever the file held. If it cannot be opened, nothing is written and the caller is
// not told.
void writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Fills in what each picture document has; tags, notes, expiry, warning days and the favourite
// mark are added by the caller where a picture needs them.
OrbitraDocument record(const char *id, const QString &name, const QString &path, const QString &category,
                       const DateTime &added)
{
    OrbitraDocument document;
    document.id = QString::fromLatin1(id);
    document.name = name;
    document.path = path;
    document.category = category;
    document.addedAt = added;
    return document;
}

// Puts the picture documents in place of the sample household's (whose files are on another
// computer), once per window.
void addPictureDocuments(QQuickWindow *window)
{
    OrbitraStore *store = storeOf(window);
    if (!store)
        return;
    for (const OrbitraDocument &document : store->documents())
        if (document.id == QLatin1String("shot-policy"))
            return;
    // The ids are collected before the first delete, so that the store's documents are not being
    // walked while entries are removed from them.
    QStringList sampleIds;
    for (const OrbitraDocument &document : store->documents())
        sampleIds.append(document.id);
    for (const QString &id : sampleIds)
        runInBackground(DocumentVault::of(*store).deleteDocument(id), QStringLiteral("picture document"));
    settle(100);

    const QDir folder(sourceFolder());
    writePdf(folder.filePath(QStringLiteral("Home insurance policy.pdf")));
    writePng(folder.filePath(QStringLiteral("Passport photo.png")));
    // The content is plain text despite the name, which is what the fake PDF picture needs.
    writeText(folder.filePath(QStringLiteral("Boiler warranty.pdf")), "Boiler warranty, registered 2023.\n");
    writeText(folder.filePath(QStringLiteral("Council tax bill")), "Band C, 2024/25\n");
    writePdf(folder.filePath(QStringLiteral("Tax return 2024.pdf")));

    // Expiry and opening dates are counted from the store's clock, so "in 5 days" or "3 days ago"
    // stays true on whatever day the pictures are taken.
    const DateTime now = store->clock().now();
    const QDate today = now.date();
    auto at = [&](int days) { return DateTime(today.addDays(days), 9, 15); };

    OrbitraDocument policy = record("shot-policy", QStringLiteral("Home insurance policy"),
                                    folder.filePath(QStringLiteral("Home insurance policy.pdf")),
                                    QStringLiteral("Insurance"), at(-200));
    policy.tags = {QStringLiteral("home"), QStringLiteral("renewal"), QStringLiteral("important"), QStringLiteral("policy")};
    policy.notes = QStringLiteral("Policy number HX-2291-0456. Renew before the end of April.");
    policy.expiryDate = DateTime(today.addDays(40));
    policy.lastOpenedAt = at(-3);
    policy.favorite = true;

    OrbitraDocument passport = record("shot-passport", QStringLiteral("Passport photo page"),
                                      folder.filePath(QStringLiteral("Passport photo.png")), QStringLiteral("Identity"), at(-90));
    passport.tags = {QStringLiteral("travel"), QStringLiteral("original")};
    // Five days ahead lies below the 60 and 14 in the list that follows and above its 0, so this
    // document is close to its expiry without having reached it.
    passport.expiryDate = DateTime(today.addDays(5));
    passport.warningDays = {60, 14, 0};
    passport.lastOpenedAt = at(-1);

    OrbitraDocument warranty = record("shot-warranty", QStringLiteral("Boiler warranty"),
                                      folder.filePath(QStringLiteral("Boiler warranty.pdf")), QStringLiteral("Warranty"), at(-30));
    // Expires today, the borderline between the passport, with 5 days left, and the tax return, 3
    // days past.
    warranty.expiryDate = DateTime(today);

    OrbitraDocument council = record("shot-council", QStringLiteral("Council tax bill"),
                                     folder.filePath(QStringLiteral("Council tax bill")), QStringLiteral("Housing"), at(-12));

    // This path lies outside the temporary folder and nothing here creates it, so the record
    // stands for a document whose file is missing.
    OrbitraDocument v5c = record("shot-v5c", QStringLiteral("Car V5C logbook"),
                                 QStringLiteral("/media/usb-stick/Scans/V5C logbook.pdf"), QStringLiteral("Vehicle"), at(-400));
    v5c.tags = {QStringLiteral("car")};

    OrbitraDocument taxReturn = record("shot-tax", QStringLiteral("Tax return 2024"),
                                       folder.filePath(QStringLiteral("Tax return 2024.pdf")), QStringLiteral("Finance"), at(-5));
    taxReturn.expiryDate = DateTime(today.addDays(-3));
    taxReturn.lastOpenedAt = at(-5);

    // Points at the same PDF as the tax return, so two records share one file. Changing or
    // removing that file affects both.
    OrbitraDocument pension = record("shot-pension", QStringLiteral("Workplace pension statement"),
                                     folder.filePath(QStringLiteral("Tax return 2024.pdf")),
                                     QStringLiteral("Pension papers"), at(-400));  // an older version's own list
    // The line breaks give the notes five lines, enough to show how the editor deals with longer
    // text.
    pension.notes = QStringLiteral(
        "Annual statement from the employer's scheme.\nMember number 55-1093-77.\nTransfer value quoted on "
        "page 3; projected pot at 67 on page 4.\nKeep beside last year's statement to compare the fees.\n"
        "Ask HR about salary sacrifice before April.");
    pension.tags = {QStringLiteral("pension"), QStringLiteral("work"), QStringLiteral("annual"),
                    QStringLiteral("retirement")};
    pension.warningDays = {60, 14};

    // Vault copies for the first four, as an import makes them; the other two stay external.
    for (OrbitraDocument *document : {&policy, &passport, &warranty, &council}) {
        const QString source = document->path;
        // Everything the coroutine needs comes in as a parameter taken by value, and nothing is
        // captured. Parameters are copied into the coroutine's frame, while captures live in the
        // lambda object, which is gone at the end of this loop step although the coroutine may
        // still be waiting at a co_await.
        auto import = [](OrbitraStore *s, OrbitraDocument d, QString from) -> QCoro::Task<> {
            const std::optional<OrbitraDocument> made = co_await DocumentVault::of(*s).importDocument(d.name, from);
            // A failed import ends here quietly: the document is then simply absent, and no update
            // is tried.
            if (!made)
                co_return;
            // The import produces a record of its own. The prepared category, tags, notes and
            // dates are combined with the id and path it was given, so that the update reaches the
            // imported record and points to the vault's copy.
            OrbitraDocument kept = d;
            kept.id = made->id;
            kept.path = made->path;
            kept.managed = true;
            co_await DocumentVault::of(*s).updateDocument(kept);
        };
        runInBackground(import(store, *document, source), QStringLiteral("picture document"));
        // Pausing inside the loop gives each import time to run before the next one starts.
        settle(150);
    }
    // These three are stored with the paths they were given, without a copy in the vault.
    for (const OrbitraDocument &document : {v5c, taxReturn, pension})
        runInBackground(DocumentVault::of(*store).updateDocument(document), QStringLiteral("picture document"));
    settle(200);
}

// The desktop as the pictures see it: it never opens anything, and says so.
class RefusingLauncher final : public DocumentLauncher {
public:
    bool openWithDefaultApplication(const QString &) override { return false; }
};

// Both pointers are filled by the shots and emptied by closeAll. As QPointers they become null
// when the dialog is destroyed, so a dialog that closed by itself does no harm.
QPointer<QObject> openDetails;
// The dialog in front: the editor, the drop review, or the delete question lying over the details.
QPointer<QObject> openOnTop;

// The name is captured by value because the returned function runs long after this call has ended.
std::function<void(QQuickWindow *)> details(const QString &name)
{
    return [name](QQuickWindow *window) {
        addPictureDocuments(window);
        QQuickItem *page = documentsPage(window);
        OrbitraStore *store = storeOf(window);
        if (!page || !store)
            return;
        // Documents are matched by name because the imported ones carry ids given by the vault.
        // The name must therefore match exactly, and a name used twice would open the details
        // twice.
        for (const OrbitraDocument &document : store->documents()) {
            if (document.name == name)
                QMetaObject::invokeMethod(page, "openDetails", Q_ARG(QVariant, documentValue(document)));
        }
        settle(400);
        // The dialog is looked up only after the pause, once it has had time to appear. If none is
        // found the pointer is null, and the shots that go on to use it check for that.
        openDetails = window->findChild<QObject *>(QStringLiteral("documentDetailsDialog"));
    };
}

void closeAll(QQuickWindow *)
{
    // The front dialog is closed before the details beneath it. Either may be null, as most shots
    // open just one of them.
    for (QObject *dialog : {openOnTop.data(), openDetails.data()}) {
        if (dialog)
            QMetaObject::invokeMethod(dialog, "close");
    }
    openOnTop = nullptr;
    openDetails = nullptr;
    settle(250);
}

// The editor as the import (newDocument) or "Edit details" opens it.
std::function<void(QQuickWindow *)> editor(const QString &name, bool newDocument, bool toEnd = false)
{
    // The newDocument flag is passed on to the page unchanged; toEnd only decides whether the form
    // is then scrolled down and given keyboard focus.
    return [=](QQuickWindow *window) {
        addPictureDocuments(window);
        QQuickItem *page = documentsPage(window);
        OrbitraStore *store = storeOf(window);
        if (!page || !store)
            return;
        for (const OrbitraDocument &document : store->documents()) {
            if (document.name == name)
                QMetaObject::invokeMethod(page, "openEditor", Q_ARG(QVariant, documentValue(document)),
                                          Q_ARG(QVariant, newDocument));
        }
        settle(250);
        openOnTop = window->findChild<QObject *>(QStringLiteral("documentEditorDialog"));
        if (!toEnd || !openOnTop)
            return;
        if (auto *scroll = openOnTop->findChild<QQuickItem *>(QStringLiteral("dialogScroll"))) {
            // With content of 900 in a view of 600 this gives 300. A form shorter than its view
            // gives a negative number, which the next line raises to 0.
            const qreal most = scroll->property("contentHeight").toReal() - scroll->height();
            scroll->setProperty("contentY", std::max<qreal>(0, most));
        }
        // Keyboard focus as Tab leaves it, on the favourite row.
        if (auto *row = openOnTop->findChild<QQuickItem *>(QStringLiteral("favoriteRow")))
            row->forceActiveFocus(Qt::TabFocusReason);
    };
}

void scrollPage(QQuickWindow *window, qreal y)
{
    scrollPageTo(documentsPage(window), y);
}

}  // namespace

// The order matters at the start: the list and search shots add no documents themselves and rely
// on the first shot having done so.
QList<Shot> documentShots()
{
    return {
        {QStringLiteral("documents-page"),
         [](QQuickWindow *window) {
             addPictureDocuments(window);
             // Called for its side effect of switching to the tab.
             documentsPage(window);
             scrollPage(window, 0);
         }},
        {QStringLiteral("documents-page-list"), [](QQuickWindow *window) { scrollPage(window, 1e9); },
         [](QQuickWindow *window) { scrollPage(window, 0); }},
        {QStringLiteral("documents-page-search"),
         [](QQuickWindow *window) {
             if (auto *model = documentsPage(window)->property("model").value<QObject *>())
                 model->setProperty("searchText", QStringLiteral("nothing like this"));
             scrollPage(window, 1e9);
         },
         [](QQuickWindow *window) {
             // The search text lives in the model and would still filter the list in later shots
             // if it were not cleared here.
             if (auto *model = documentsPage(window)->property("model").value<QObject *>())
                 model->setProperty("searchText", QString());
             scrollPage(window, 0);
         }},
        {QStringLiteral("document-details-pdf"), details(QStringLiteral("Home insurance policy")), closeAll},
        {QStringLiteral("document-details-image"), details(QStringLiteral("Passport photo page")), closeAll},
        {QStringLiteral("document-details-fake-pdf"), details(QStringLiteral("Boiler warranty")), closeAll},
        {QStringLiteral("document-details-missing"), details(QStringLiteral("Car V5C logbook")), closeAll},
        {QStringLiteral("document-details-external"), details(QStringLiteral("Tax return 2024")), closeAll},
        {QStringLiteral("document-details-no-extension"), details(QStringLiteral("Council tax bill")), closeAll},
        {QStringLiteral("document-editor-new"), editor(QStringLiteral("Home insurance policy"), true), closeAll},
        {QStringLiteral("document-editor-new-end"), editor(QStringLiteral("Home insurance policy"), true, true), closeAll},
        {QStringLiteral("document-editor-edit"), editor(QStringLiteral("Workplace pension statement"), false), closeAll},
        {QStringLiteral("document-editor-edit-end"), editor(QStringLiteral("Workplace pension statement"), false, true),
         closeAll},
        {QStringLiteral("document-open-refused"),
         [](QQuickWindow *window) {
             // Static, so that the object is still there for as long as the launcher pointer
             // refers to it.
             static RefusingLauncher refusing;
             // Put in place before the button is pressed and taken out again straight afterwards,
             // so that only this shot sees the refusal. An early return added in between would
             // leave it installed.
             setDocumentLauncher(&refusing);
             details(QStringLiteral("Passport photo page"))(window);
             if (auto *button = openDetails ? openDetails->findChild<QObject *>(QStringLiteral("openButton")) : nullptr)
                 QMetaObject::invokeMethod(button, "clicked");
             setDocumentLauncher(nullptr);
         },
         closeAll},
        {QStringLiteral("documents-drop-review"),
         [](QQuickWindow *window) {
             addPictureDocuments(window);
             QQuickItem *page = documentsPage(window);
             const QDir folder(sourceFolder());
             // A folder is dropped along with the four files, so the review has to deal with both
             // kinds of entry.
             QDir().mkpath(folder.filePath(QStringLiteral("Scans 2024")));
             QVariantList urls;
             for (const QString &name : {QStringLiteral("Car insurance renewal.pdf"), QStringLiteral("Payslip March 2025.pdf"),
                                        QStringLiteral("Boiler service receipt.png"), QStringLiteral("Passport scan.jpg")}) {
                 QFile file(folder.filePath(name));
                 if (file.open(QIODevice::WriteOnly))
                     file.write("scan");
                 urls.append(QUrl::fromLocalFile(file.fileName()));
             }
             urls.append(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Scans 2024"))));
             // The list is wrapped in a single QVariant because the page's function takes one
             // argument, not one for each address.
             QMetaObject::invokeMethod(page, "filesDropped", Q_ARG(QVariant, QVariant(urls)));
             settle(400);
             // If several objects carry this name, the last one found is kept as the dialog for
             // closeAll to close.
             for (QObject *object : window->findChildren<QObject *>(QStringLiteral("documentDropReview")))
                 openOnTop = object;
         },
         closeAll},
        {QStringLiteral("document-delete"),
         [](QQuickWindow *window) {
             // Opens the details first, then asks them for their delete question. Nothing here
             // answers it, so the document stays in the store for later shots.
             details(QStringLiteral("Home insurance policy"))(window);
             if (openDetails) {
                 QVariant result;
                 QMetaObject::invokeMethod(openDetails, "confirmDelete", Q_RETURN_ARG(QVariant, result));
                 openOnTop = result.value<QObject *>();
             }
         },
         closeAll},
    };
}
