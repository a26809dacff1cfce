// The calendar export as the Calendar screen starts it: the save dialog gets the iCalendar
// text of what the calendar holds, and the user is told the outcome.

#include "calendar/calendarexport.h"
#include "calendar/reminderoperations.h"
#include "fakes/fakefiledialogs.h"
#include "fakes/storefixture.h"
#include "fakes/testsupport.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace orbitra;
using Reply = test::FakeFileDialogs::Reply;

// Runs one calendar export for each scripted dialog reply and checks both ends of it: what reached
// the save dialog and what the user was told. A data row pairs a reply with its expected message,
// an empty one standing for silence. The test stores a reminder, queues the reply in the fake
// dialogs, starts the exporter and waits for its finished signal before it reads the recorded save
// call and messages.
Q_DECLARE_METATYPE(Reply)

class TestCalendarExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::initTestSupport(); }

    void savesTheCalendarAndSaysSo_data();
    void savesTheCalendarAndSaysSo();
};

void TestCalendarExport::savesTheCalendarAndSaysSo_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("message");
    QTest::addRow("saved") << Reply::choose(QStringLiteral("/home/me/Orbitra_calendar.ics"))
                           << QStringLiteral("Calendar exported.");
    QTest::addRow("failed") << Reply::fail(QStringLiteral("cannot write /media/stick: Read-only file system"))
                            << QStringLiteral("Could not export calendar: cannot write /media/stick: Read-only file system");
    QTest::addRow("cancelled") << Reply::cancel() << QString();
}

void TestCalendarExport::savesTheCalendarAndSaysSo()
{
    QFETCH(Reply, reply);
    QFETCH(QString, message);
    test::StoreFixture store;
    store.load();
    test::FakeFileDialogs dialogs;
    // Declared after dialogs, so it is destroyed first and does not outlive the object it points
    // to.
    test::ScopedFileDialogs installed{&dialogs};
    QQuickWindow window;
    QPointer<QQuickItem> page = new QQuickItem(window.contentItem());
    OrbitraReminder dentist{.id = QStringLiteral("r1"), .title = QStringLiteral("Dentist, upstairs"),
                            .when = DateTime(QDate(2025, 3, 20), 14, 30)};
    QCoro::waitFor(upsertReminder(store.store, dentist));
    dialogs.saveReplies = {reply};

    CalendarExport exporter;
    // Both spies record only what is emitted after they exist, so they come before the export
    // starts.
    QSignalSpy messages(&exporter, &CalendarExport::message);
    QSignalSpy finished(&exporter, &CalendarExport::finished);
    exporter.exportCalendar(&store.store, page);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);

    QCOMPARE(dialogs.saveCalls.size(), 1);
    const test::FakeFileDialogs::SaveCall &call = dialogs.saveCalls.constFirst();
    QCOMPARE(call.title, QStringLiteral("Export Orbitra calendar"));
    QCOMPARE(call.suggestedName, QStringLiteral("Orbitra_calendar.ics"));
    QVERIFY(call.bytes.startsWith("BEGIN:VCALENDAR\r\n"));
    QVERIFY(call.bytes.contains("UID:reminder-r1@orbitra\r\n"));
    // The comma in the title must reach the file escaped, as "Dentist\, upstairs".
    QVERIFY(call.bytes.contains("SUMMARY:Dentist\\, upstairs\r\n"));
    QStringList told;
    for (const QList<QVariant> &arguments : messages)
        told.append(arguments.at(0).toString());
    // Comparing whole lists also catches a second message, or one told after a cancel.
    QCOMPARE(told, message.isEmpty() ? QStringList() : QStringList{message});
}

QTEST_MAIN(TestCalendarExport)
#include "tst_calendarexport.moc"
