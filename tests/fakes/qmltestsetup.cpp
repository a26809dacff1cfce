/*
 * Prepares the application for Qt Quick tests, then gives the engine a store over fakes and three
 * helper objects as context properties. The helpers turn QML maps into records, pass them through
 * the application's own operations and read the store back as plain maps and lists. Store changes
 * made here block in QCoro::waitFor, so they are finished when the test's next statement runs. The
 * document helper also takes over the process-wide file dialogs and launcher for as long as it
 * lives.
 */
#include "fakes/qmltestsetup.h"

#include "calendar/remindereditor.h"
#include "calendar/reminderoperations.h"
#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/store.h"
#include "core/theme.h"
#include "fakes/fakepreferencestore.h"
#include "documents/documentvalue.h"
#include "documents/documentinbox.h"
#include "documents/documentvault.h"
#include "fakes/testsupport.h"
#include "notifications/notificationservice.h"
#include "money/moneyoperations.h"
#include "money/statementmatch.h"
#include "money/statementreview.h"
#include "profile/backupoperations.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQuickStyle>

namespace orbitra::test {

void QmlTestSetup::applicationAvailable()
{
    initTestSupport();
    // Qt Quick Controls settles its style when it is first loaded, so the style has to be chosen
    // here, before an engine exists.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Theme::installFonts();
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The clock and the preferences are given no owner, so the pointers held by the store and by
    // setAppClock stay valid while the engine is being destroyed.
    auto *clock = new ManualClock(DateTime(QDate(2025, 3, 5), 12));
    setAppClock(clock);
    auto *prefs = new FakePreferenceStore;
    auto *notifications = new OrbitraNotificationService(engine);
    auto *store = new OrbitraStore(notifications, prefs, clock, engine);
    // Loading ends before testStore is exposed, so QML cannot meet a store that is still loading.
    QCoro::waitFor(loadStore(*store));
    engine->rootContext()->setContextProperty(QStringLiteral("testStore"), store);
    engine->rootContext()->setContextProperty(QStringLiteral("testDocuments"), new QmlTestDocuments(store, engine));
    engine->rootContext()->setContextProperty(QStringLiteral("testReminders"), new QmlTestReminders(store, engine));
    engine->rootContext()->setContextProperty(QStringLiteral("testStatements"), new QmlTestStatements(store, engine));
}

QmlTestDocuments::QmlTestDocuments(OrbitraStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    // The environment variable, the dialogs and the launcher are shared by the whole process, so
    // only one instance should be alive at a time.
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(m_home.filePath(QStringLiteral("Documents"))));
    setFileDialogs(&m_dialogs);
    setDocumentLauncher(this);
}

QmlTestDocuments::~QmlTestDocuments()
{
    // Both registered pointers lead into this object and have to be withdrawn before it goes. The
    // environment variable stays set.
    setFileDialogs(nullptr);
    setDocumentLauncher(nullptr);
}

QString QmlTestDocuments::makeFile(const QString &name, const QString &content)
{
    QDir().mkpath(m_home.filePath(QStringLiteral("Downloads")));
    const QString path = m_home.filePath(QStringLiteral("Downloads/") + name);
    QFile file(path);
    // Truncate lets a second call with the same name replace the content. A file that cannot be
    // opened ends the whole test program here, so no later check fails for an unclear reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content.toUtf8());
    return path;
}

void QmlTestDocuments::chooseNext(const QString &path)
{
    // Replies are appended: two calls before a dialog opens leave two replies waiting.
    m_dialogs.openReplies.append(path.isEmpty() ? FakeFileDialogs::Reply::cancel()
                                                : FakeFileDialogs::Reply::choose(path));
}

QStringList QmlTestDocuments::ids() const
{
    QStringList ids;
    for (const OrbitraDocument &document : m_store->documents())
        ids.append(document.id);
    return ids;
}

bool QmlTestDocuments::fileExists(const QString &path) const
{
    return QFileInfo::exists(path);
}

bool QmlTestDocuments::openWithDefaultApplication(const QString &path)
{
    // Nothing is started; true tells the caller that the launch worked. The launched property has
    // no change signal, so a test has to read it again after the call, as a binding would not
    // update.
    m_launched.append(path);
    return true;
}

QVariant QmlTestDocuments::put(const QString &id, const QVariantMap &members)
{
    // The record is built anew, so a member left out falls back to its default even when a
    // document with this id exists. Id "a" without a path gets "/vault/a.pdf", a file that is not
    // created here.
    OrbitraDocument document;
    document.id = id;
    document.path = members.value(QStringLiteral("path"), QStringLiteral("/vault/") + id + QStringLiteral(".pdf")).toString();
    document.addedAt = m_store->clock().now();
    document.managed = true;
    document.name = members.value(QStringLiteral("name")).toString();
    document.category = members.value(QStringLiteral("category"), QStringLiteral("General")).toString();
    document.notes = members.value(QStringLiteral("notes")).toString();
    document.tags = members.value(QStringLiteral("tags")).toStringList();
    document.favorite = members.value(QStringLiteral("favorite")).toBool();
    const DateTime expiry = FieldLogic::toDateTime(members.value(QStringLiteral("expiry")));
    // A null date is not stored, so expiryDate is either unset or a real date.
    if (!expiry.isNull())
        document.expiryDate = expiry;
    // Leaving warningDays out keeps the list a new document starts with, while an empty list
    // clears it. An entry that is no number becomes 0.
    if (members.contains(QStringLiteral("warningDays"))) {
        document.warningDays.clear();
        for (const QVariant &day : members.value(QStringLiteral("warningDays")).toList())
            document.warningDays.append(day.toInt());
    }
    QCoro::waitFor(DocumentVault::of(*m_store).updateDocument(document));
    // Made from the local record and not read back; use stored() to see what the store holds.
    return documentValue(document);
}

QString QmlTestDocuments::inboxFile(const QString &name, const QString &content)
{
    DocumentInbox &inbox = DocumentInbox::of(*m_store);
    const QString folder = m_home.filePath(QStringLiteral("Inbox"));
    // Only the first call gets in here; later ones find the folder already set. The folder exists
    // and the window is 0 before setFolder runs, so the inbox never starts on a missing folder or
    // with the usual wait.
    if (inbox.folder() != folder) {
        QDir().mkpath(folder);
        inbox.setStabilityWindow(0);
        QCoro::waitFor(inbox.setFolder(folder));
    }
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content.toUtf8());
    // Closed before the scan so that the buffered content is on disk when the inbox looks.
    // makeFile can leave this to the QFile destructor.
    file.close();
    inbox.scan();
    return path;
}

void QmlTestDocuments::emptyInbox()
{
    // removeRecursively deletes the folder as well as its files, so it is made again before the
    // scan.
    QDir(m_home.filePath(QStringLiteral("Inbox"))).removeRecursively();
    QDir().mkpath(m_home.filePath(QStringLiteral("Inbox")));
    DocumentInbox::of(*m_store).scan();
}

QVariantMap QmlTestDocuments::stored(const QString &id) const
{
    for (const OrbitraDocument &document : m_store->documents()) {
        if (document.id != id)
            continue;
        QVariantList days;
        for (int day : document.warningDays)
            days.append(day);
        // An unset expiry becomes an invalid QVariant, which QML sees as undefined; a set one
        // arrives as a Date. The opened member says only that an opening was recorded, not when.
        return {{QStringLiteral("name"), document.name},
                {QStringLiteral("category"), document.category},
                {QStringLiteral("notes"), document.notes},
                {QStringLiteral("tags"), QStringList(document.tags)},
                {QStringLiteral("favorite"), document.favorite},
                {QStringLiteral("warningDays"), days},
                {QStringLiteral("expiry"), document.expiryDate ? QVariant(document.expiryDate->toQDateTime()) : QVariant()},
                {QStringLiteral("path"), document.path},
                {QStringLiteral("managed"), document.managed},
                {QStringLiteral("opened"), document.lastOpenedAt.has_value()}};
    }
    return {};
}

QmlTestReminders::QmlTestReminders(OrbitraStore *store, QObject *parent) : QObject(parent), m_store(store) {}

QStringList QmlTestReminders::ids() const
{
    QStringList ids;
    for (const OrbitraReminder &reminder : m_store->reminders())
        ids.append(reminder.id);
    return ids;
}

QVariant QmlTestReminders::put(const QString &id, const QVariantMap &members)
{
    // Starts from a new record: end, location and notes are not read from members, so replacing an
    // item resets them to their defaults.
    OrbitraReminder reminder;
    reminder.id = id;
    reminder.title = members.value(QStringLiteral("title")).toString();
    reminder.when = FieldLogic::toDateTime(members.value(QStringLiteral("when")));
    reminder.done = members.value(QStringLiteral("done")).toBool();
    reminder.category = members.value(QStringLiteral("category"), QStringLiteral("Personal")).toString();
    reminder.recurrence = members.value(QStringLiteral("recurrence"), QStringLiteral("none")).toString();
    reminder.allDay = members.value(QStringLiteral("allDay")).toBool();
    reminder.repeat = members.value(QStringLiteral("repeat")).toString();
    // As with a document's warningDays, an absent member keeps the default list and an empty one
    // clears it.
    if (members.contains(QStringLiteral("warningMinutes"))) {
        reminder.warningMinutes.clear();
        for (const QVariant &minutes : members.value(QStringLiteral("warningMinutes")).toList())
            reminder.warningMinutes.append(minutes.toInt());
    }
    QCoro::waitFor(upsertReminder(*m_store, reminder));
    return reminderValue(reminder);
}

QVariantMap QmlTestReminders::stored(const QString &id) const
{
    for (const OrbitraReminder &reminder : m_store->reminders()) {
        if (reminder.id != id)
            continue;
        QVariantList minutes;
        for (int m : reminder.warningMinutes)
            minutes.append(m);
        // Times go out as text to the minute, such as "2025-03-05T12:00", so tests compare strings
        // and not Date objects. An item without an end gives an empty text.
        return {{QStringLiteral("title"), reminder.title},
                {QStringLiteral("when"), reminder.when.toQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm"))},
                {QStringLiteral("done"), reminder.done},
                {QStringLiteral("category"), reminder.category},
                {QStringLiteral("recurrence"), reminder.recurrence},
                {QStringLiteral("repeat"), reminder.repeat},
                {QStringLiteral("end"), reminder.end ? reminder.end->toQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm"))
                                                     : QString()},
                {QStringLiteral("allDay"), reminder.allDay},
                {QStringLiteral("warningMinutes"), minutes},
                {QStringLiteral("location"), reminder.location},
                {QStringLiteral("notes"), reminder.notes}};
    }
    return {};
}

void QmlTestReminders::clear()
{
    // ids() answers a separate list, so deleting from the store does not disturb the loop.
    for (const QString &id : ids())
        QCoro::waitFor(deleteReminder(*m_store, id));
}

}  // namespace orbitra::test

namespace orbitra::test {

QmlTestStatements::QmlTestStatements(OrbitraStore *store, QObject *parent) : QObject(parent), m_store(store) {}

QVariant QmlTestStatements::statement()
{
    // The bill and the expense have fixed ids, so calling this again replaces them instead of
    // adding more.
    Bill council;
    council.id = QStringLiteral("council");
    council.name = QStringLiteral("Council tax");
    council.amount = 150;
    council.dueDate = DateTime(QDate(2025, 3, 1));
    council.category = QStringLiteral("Utilities");
    QCoro::waitFor(upsertBill(*m_store, council));
    QCoro::waitFor(upsertExpense(*m_store, {QStringLiteral("tesco"), QStringLiteral("Tesco"), 23.4,
                                            DateTime(QDate(2025, 3, 3)), QStringLiteral("Food & Dining"), {}}));
    const auto line = [](QString id, QDate date, double amount, QString name) {
        return StatementLine{std::move(id), date, amount, std::move(name), {}, {}, 0};
    };
    // Money out is negative here but positive in bills and expenses. T1 (-150, 2 March) answers
    // the bill of 150 due on 1 March, and T2 (-23.4, 4 March) the expense of 23.4 typed in for 3
    // March. T3 has no counterpart, and T4 carries an invalid QDate as its missing date.
    return QVariant::fromValue(StatementAccount{
            QStringLiteral("401234:111222"), QStringLiteral("Current account"), QStringLiteral("OFX"),
            {line(QStringLiteral("T1"), QDate(2025, 3, 2), -150, QStringLiteral("LBH COUNCIL TAX")),
             line(QStringLiteral("T2"), QDate(2025, 3, 4), -23.4, QStringLiteral("TESCO STORES 3297")),
             line(QStringLiteral("T3"), QDate(2025, 3, 4), -6.5, QStringLiteral("PRET A MANGER 0032")),
             line(QStringLiteral("T4"), QDate(), -2, QStringLiteral("CARD FEE"))}});
}

QVariant QmlTestStatements::longStatement(int more)
{
    // Calling statement() also puts its bill and expense into the store.
    StatementAccount account = statement().value<StatementAccount>();
    for (int i = 0; i < more; ++i) {
        // The first added line is already a credit, since 0 % 5 is 0. With more = 6 the amounts
        // are 40, -2.25, -3.25, -4.25, -5.25 and 45. The dates start again at 1 February when i
        // reaches 28, so they stay before the four March lines.
        const bool credit = i % 5 == 0;
        account.lines.append({QStringLiteral("L%1").arg(i), QDate(2025, 2, 1).addDays(i % 28), credit ? 40.0 + i : -(1.25 + i),
                              (credit ? QStringLiteral("REFUND %1") : QStringLiteral("SHOP %1")).arg(i), {}, {}, 0});
    }
    return QVariant::fromValue(account);
}

QStringList QmlTestStatements::expenses() const
{
    QStringList out;
    for (const DailyExpense &expense : m_store->expenses())
        out.append(expense.description + QStringLiteral(" · ") + expense.category);
    return out;
}

int QmlTestStatements::billPayments() const
{
    int count = 0;
    // Sums over all bills, so the count does not tell which bill was paid.
    for (const Bill &bill : m_store->bills())
        count += int(bill.paymentHistory.size());
    return count;
}

void QmlTestStatements::clear()
{
    // One change empties everything, and payment histories go with their bills. The learnt payees
    // go too, so that one test's import cannot steer the next. Documents and reminders stay.
    QCoro::waitFor(m_store->changeData(
            [](StoreData &data) {
                data.bills.clear();
                data.incomeSources.clear();
                data.expenses.clear();
                setLearntPayees(data, {});
            },
            Replan::Yes));
}

}  // namespace orbitra::test
