// The portal file dialogs against a fake org.freedesktop.portal.Desktop on a private session
// bus that this test starts. The fake serves FileChooser on a connection of its own in this
// process; the dialogs under test call it asynchronously, so nothing deadlocks.

#include "fakes/testsupport.h"
#include "platform/filedialogs.h"
#include "platform/portalfiledialogs.h"
#include "platform/quickfiledialogs.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace orbitra;

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// How the fake portal goes about answering.
enum class Way {
    ReplyThenResponse,  // as portals do
    ResponseThenReply,  // the user was quicker than the reply: only a listener set up first hears it
    OwnRequestPath,     // older portals ignore handle_token and answer on a path of their own
    ErrorReply,         // the call itself fails
    Vanish,             // the portal goes away while the dialog is open
};

struct Script {
    Way way = Way::ReplyThenResponse;
    uint code = 0;  // 0 chosen, 1 cancelled, 2 ended some other way
    QStringList uris;
    // Another client on the bus answers first, on the right path, with this choice.
    QString impostorUri;
};

class FakeFileChooser : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    struct Call {
        QString method;
        QString title;
        QVariantMap options;
    };

    FakeFileChooser(QDBusConnection portal, QDBusConnection impostor)
        : m_portal(std::move(portal)), m_impostor(std::move(impostor))
    {
    }

    Script script;
    QList<Call> calls;

public slots:
    QDBusObjectPath OpenFile(const QString &, const QString &title, const QVariantMap &options)
    {
        return answer(QStringLiteral("OpenFile"), title, options);
    }

    QDBusObjectPath SaveFile(const QString &, const QString &title, const QVariantMap &options)
    {
        return answer(QStringLiteral("SaveFile"), title, options);
    }

private:
    QDBusObjectPath answer(const QString &method, const QString &title, const QVariantMap &options)
    {
        calls.append({method, title, options});
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        const QString expected = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
        const QString handle = script.way == Way::OwnRequestPath
                                       ? portalPath + QStringLiteral("/request/elsewhere/") + token
                                       : expected;

        setDelayedReply(true);
        const QDBusMessage call = message();
        const Script now = script;
        if (!now.impostorUri.isEmpty())
            m_impostor.send(response(expected, 0, {now.impostorUri}));
        // Later than any impostor, which travels on another connection.
        const int delay = now.impostorUri.isEmpty() ? 0 : 200;
        QTimer::singleShot(delay, this, [this, call, now, handle] {
            const QDBusMessage reply = call.createReply(QVariant::fromValue(QDBusObjectPath(handle)));
            switch (now.way) {
            case Way::ReplyThenResponse:
                m_portal.send(reply);
                m_portal.send(response(handle, now.code, now.uris));
                break;
            case Way::ResponseThenReply:
                m_portal.send(response(handle, now.code, now.uris));
                m_portal.send(reply);
                break;
            case Way::OwnRequestPath:
                m_portal.send(reply);
                // Time for the caller to start listening on the path it learns from the reply.
                QTimer::singleShot(300, this, [this, now, handle] { m_portal.send(response(handle, now.code, now.uris)); });
                break;
            case Way::ErrorReply:
                m_portal.send(call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                                   QStringLiteral("the backend crashed")));
                break;
            case Way::Vanish:
                m_portal.send(reply);
                m_portal.unregisterService(portalService);
                break;
            }
        });
        return {};
    }

    static QDBusMessage response(const QString &path, uint code, const QStringList &uris)
    {
        QDBusMessage signal =
                QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        if (!uris.isEmpty())
            results.insert(QStringLiteral("uris"), uris);
        signal << code << results;
        return signal;
    }

    QDBusConnection m_portal;
    QDBusConnection m_impostor;
};

// The glob patterns of the one filter offered, as the portal received them.
QStringList filterPatterns(const QVariantMap &options)
{
    QStringList patterns;
    const QDBusArgument filters = options.value(QStringLiteral("filters")).value<QDBusArgument>();
    filters.beginArray();
    while (!filters.atEnd()) {
        filters.beginStructure();
        QString label;
        filters >> label;
        filters.beginArray();
        while (!filters.atEnd()) {
            uint kind = 0;
            QString pattern;
            filters.beginStructure();
            filters >> kind >> pattern;
            filters.endStructure();
            patterns.append(kind == 0 ? pattern : QStringLiteral("mime:") + pattern);
        }
        filters.endArray();
        filters.endStructure();
    }
    filters.endArray();
    return patterns;
}

template <typename T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
    QString error;
};

// Waiting through a coroutine of its own, so that a failure is caught and a dialog that
// never answers fails the test instead of hanging it.
template <typename T>
QCoro::Task<> collect(QCoro::Task<std::optional<T>> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        out->value = co_await std::move(task);
    } catch (const FileDialogError &error) {
        out->error = error.description();
        if (out->error.isEmpty())
            out->error = QStringLiteral("(an empty description)");
    } catch (const std::exception &error) {
        out->error = QStringLiteral("not a FileDialogError: ") + QString::fromUtf8(error.what());
    }
    out->done = true;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every file and folder under root, by relative path, with each file's bytes.
QMap<QString, QByteArray> treeOf(const QString &root)
{
    QMap<QString, QByteArray> tree;
    const QDir base(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(base.relativeFilePath(path), it.fileInfo().isDir() ? QByteArray("(folder)") : contentsOf(path));
    }
    return tree;
}

// Puts the working folder back however the test ends.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString &path) : m_previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// A dialog of another kind that answers from a script and records what it was asked.
class ScriptedDialogs final : public UriFileDialogs {
public:
    std::optional<QStringList> answer;
    QString unavailable;  // set: no dialog could be shown, for this reason
    QList<FileDialogQuestion> asked;

    QCoro::Task<std::optional<QStringList>> ask(FileDialogQuestion question) override
    {
        asked.append(question);
        if (!unavailable.isEmpty())
            throw FileDialogUnavailable(unavailable);
        co_return answer;
    }
};

// What the portal does when it is asked first.
enum class PortalState { Missing, ErrorReply, EndsWithoutChoice, Vanishes, Cancelled, Chosen };

enum class Failure { PortalEnded, PortalError, PortalVanished, NoPortal, NotLocal, MissingFolder, ReadOnlyFolder, FileTooLarge };

}  // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(PortalState)

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void saveWritesTheChosenFile_data();
    void saveWritesTheChosenFile();
    void cancelledSaveWritesNothing_data();
    void cancelledSaveWritesNothing();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void saveStaysInTheChosenFolder_data();
    void saveStaysInTheChosenFolder();
    void chosenUriPaths_data();
    void chosenUriPaths();
    void openAnswersTheChosenFile_data();
    void openAnswersTheChosenFile();
    void openFailuresAreRaised_data();
    void openFailuresAreRaised();
    void qtDialogWhenThePortalCannotShowOne_data();
    void qtDialogWhenThePortalCannotShowOne();
    void qtDialogAnswersThroughTheSameChecks_data();
    void qtDialogAnswersThroughTheSameChecks();

private:
    std::shared_ptr<Outcome<QString>> save(const QString &title, const QString &name, const QByteArray &bytes);
    std::shared_ptr<Outcome<ChosenFile>> open(const QString &title, const QStringList &extensions);
    template <typename T>
    void waitFor(const std::shared_ptr<Outcome<T>> &outcome);

    QTemporaryDir m_scratch;
    QProcess m_bus;
    QString m_address;
    std::unique_ptr<FakeFileChooser> m_chooser;
    std::unique_ptr<PortalFileDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_folder;
    rlimit m_fileSizeLimit{};
};

void TestFileDialogs::initTestCase()
{
    test::initTestSupport();
    QVERIFY(m_scratch.isValid());

    // A session bus with nothing to start on demand, so that no real portal answers.
    QFile standard(QStringLiteral("/usr/share/dbus-1/session.conf"));
    QVERIFY(standard.open(QIODevice::ReadOnly));
    QByteArray config;
    while (!standard.atEnd()) {
        const QByteArray line = standard.readLine();
        if (!line.contains("servicedir"))
            config += line;
    }
    const QString configPath = m_scratch.filePath(QStringLiteral("session.conf"));
    writeFile(configPath, config);
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configPath,
                                                QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    QVERIFY2(m_bus.waitForStarted(), qPrintable(m_bus.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || m_bus.state() != QProcess::Running, 20'000);
    m_address = QString::fromLatin1(m_bus.readLine().trimmed());
    QVERIFY2(!m_address.isEmpty(), m_bus.readAllStandardError().constData());

    const QDBusConnection portal = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
    const QDBusConnection impostor = QDBusConnection::connectToBus(m_address, QStringLiteral("impostor"));
    const QDBusConnection app = QDBusConnection::connectToBus(m_address, QStringLiteral("app"));
    QVERIFY(portal.isConnected() && impostor.isConnected() && app.isConnected());
    m_chooser = std::make_unique<FakeFileChooser>(portal, impostor);
    QVERIFY(QDBusConnection(portal).registerObject(portalPath, m_chooser.get(), QDBusConnection::ExportAllSlots));
    m_dialogs = std::make_unique<PortalFileDialogs>(app, std::chrono::seconds(5));

    // A write past the file-size limit fails with EFBIG instead of ending the test.
    std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &m_fileSizeLimit), 0);
}

void TestFileDialogs::cleanupTestCase()
{
    m_dialogs.reset();
    m_chooser.reset();
    for (const char *name : {"portal", "impostor", "app"})
        QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    m_bus.terminate();
    if (!m_bus.waitForFinished(5000))
        m_bus.kill();
}

void TestFileDialogs::init()
{
    QVERIFY(QDBusConnection(QStringLiteral("portal")).registerService(portalService));
    m_chooser->script = {};
    m_chooser->calls.clear();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestFileDialogs::cleanup()
{
    QDBusConnection(QStringLiteral("portal")).unregisterService(portalService);
    setrlimit(RLIMIT_FSIZE, &m_fileSizeLimit);
    QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_folder.reset();
}

std::shared_ptr<Outcome<QString>> TestFileDialogs::save(const QString &title, const QString &name, const QByteArray &bytes)
{
    auto outcome = std::make_shared<Outcome<QString>>();
    collect(m_dialogs->chooseFileToSave(title, name, bytes), outcome);
    return outcome;
}

std::shared_ptr<Outcome<ChosenFile>> TestFileDialogs::open(const QString &title, const QStringList &extensions)
{
    auto outcome = std::make_shared<Outcome<ChosenFile>>();
    collect(m_dialogs->chooseFileToOpen(title, extensions), outcome);
    return outcome;
}

template <typename T>
void TestFileDialogs::waitFor(const std::shared_ptr<Outcome<T>> &outcome)
{
    QTRY_VERIFY2_WITH_TIMEOUT(outcome->done, "the dialog never answered", 10'000);
}

void TestFileDialogs::saveWritesTheChosenFile_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("existing");

    QTest::addRow("new file") << Way::ReplyThenResponse << false;
    QTest::addRow("replaces an existing file") << Way::ReplyThenResponse << true;
    QTest::addRow("answer before the call's reply") << Way::ResponseThenReply << true;
    QTest::addRow("answer on the portal's own request path") << Way::OwnRequestPath << false;
}

void TestFileDialogs::saveWritesTheChosenFile()
{
    QFETCH(Way, way);
    QFETCH(bool, existing);
    const QString target = m_folder->filePath(QStringLiteral("money é.csv"));
    if (existing)
        writeFile(target, QByteArray(100'000, 'x'));
    const QByteArray bytes = QByteArray("\"Date\",\"Type\"\r\n\"2025-03-05 12:00\",\"Caf\xc3\xa9\"");
    m_chooser->script = {way, 0, {QUrl::fromLocalFile(target).toString()}, {}};

    const auto outcome = save(QStringLiteral("Export Orbitra money history"), QStringLiteral("Orbitra_money_2025-03.csv"), bytes);
    waitFor(outcome);

    QCOMPARE(outcome->error, QString());
    QCOMPARE(outcome->value.value_or(QStringLiteral("(nothing)")), target);
    QCOMPARE(contentsOf(target), bytes);
    // Replaced whole, with nothing of the write left beside it.
    QCOMPARE(entriesOf(m_folder->path()), QStringList{QStringLiteral("money é.csv")});

    QCOMPARE(m_chooser->calls.size(), 1);
    const FakeFileChooser::Call &call = m_chooser->calls.constFirst();
    QCOMPARE(call.method, QStringLiteral("SaveFile"));
    QCOMPARE(call.title, QStringLiteral("Export Orbitra money history"));
    QCOMPARE(call.options.value(QStringLiteral("current_name")).toString(), QStringLiteral("Orbitra_money_2025-03.csv"));
    QVERIFY(!call.options.value(QStringLiteral("handle_token")).toString().isEmpty());
    QVERIFY2(!call.options.contains(QStringLiteral("filters")), "a save dialog restricts no file type");
}

void TestFileDialogs::cancelledSaveWritesNothing_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<bool>("impostor");

    QTest::addRow("cancelled") << 1u << QStringList() << false;
    QTest::addRow("chosen, but no file named") << 0u << QStringList() << false;
    // Only the portal speaks for the user: another client's answer on the same path is ignored.
    QTest::addRow("another client answers first") << 1u << QStringList() << true;
}

void TestFileDialogs::cancelledSaveWritesNothing()
{
    QFETCH(uint, code);
    QFETCH(QStringList, uris);
    QFETCH(bool, impostor);
    const QString target = m_folder->filePath(QStringLiteral("history.csv"));
    writeFile(target, "old");
    m_chooser->script = {Way::ReplyThenResponse, code, uris, impostor ? QUrl::fromLocalFile(target).toString() : QString()};

    const auto outcome = save(QStringLiteral("Export Orbitra money history"), QStringLiteral("history.csv"), "new");
    waitFor(outcome);

    QCOMPARE(outcome->error, QString());
    QVERIFY2(!outcome->value, qPrintable(outcome->value.value_or(QString())));
    QCOMPARE(contentsOf(target), QByteArray("old"));
    QCOMPARE(entriesOf(m_folder->path()), QStringList{QStringLiteral("history.csv")});
}

void TestFileDialogs::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("expected");  // part of the description

    QTest::addRow("portal ends the dialog") << Failure::PortalEnded << QStringLiteral("without a choice");
    QTest::addRow("portal call fails") << Failure::PortalError << QStringLiteral("the backend crashed");
    QTest::addRow("portal goes away") << Failure::PortalVanished << QStringLiteral("portal stopped");
    QTest::addRow("no portal") << Failure::NoPortal << QStringLiteral("no file dialog is available on this desktop");
    QTest::addRow("not a local file") << Failure::NotLocal << QStringLiteral("is not a file on this computer");
    QTest::addRow("folder gone") << Failure::MissingFolder << QStringLiteral("folder does not exist");
    QTest::addRow("read-only folder") << Failure::ReadOnlyFolder << QStringLiteral("cannot write");
    QTest::addRow("file-size limit") << Failure::FileTooLarge << QStringLiteral(": File too large");
}

void TestFileDialogs::failedSaveKeepsTheOldFile()
{
    QFETCH(Failure, failure);
    QFETCH(QString, expected);
    const QString old = m_folder->filePath(QStringLiteral("history.csv"));
    const QByteArray oldBytes = QByteArray(10'000, 'o');
    writeFile(old, oldBytes);
    QString target = old;
    Script script{Way::ReplyThenResponse, 0, {}, {}};
    switch (failure) {
    case Failure::PortalEnded:
        script.code = 2;
        break;
    case Failure::PortalError:
        script.way = Way::ErrorReply;
        break;
    case Failure::PortalVanished:
        script.way = Way::Vanish;
        break;
    case Failure::NoPortal:
        QVERIFY(QDBusConnection(QStringLiteral("portal")).unregisterService(portalService));
        break;
    case Failure::NotLocal:
        script.uris = {QStringLiteral("sftp://server/home/me/history.csv")};
        break;
    case Failure::MissingFolder:
        target = m_folder->filePath(QStringLiteral("gone/history.csv"));
        break;
    case Failure::ReadOnlyFolder:
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::ExeOwner));
        break;
    case Failure::FileTooLarge: {
        // Fails part of the way in, as a full disk does, and only when the write buffer is
        // flushed: the short new file must not replace the old one.
        rlimit small = m_fileSizeLimit;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        break;
    }
    }
    if (script.uris.isEmpty())
        script.uris = {QUrl::fromLocalFile(target).toString()};
    m_chooser->script = script;

    const auto outcome = save(QStringLiteral("Save portable Orbitra backup"), QStringLiteral("history.csv"),
                              QByteArray(12'000, 'n'));
    waitFor(outcome);
    setrlimit(RLIMIT_FSIZE, &m_fileSizeLimit);

    QVERIFY2(outcome->error.contains(expected), qPrintable(outcome->error));
    QVERIFY(!outcome->error.startsWith(QLatin1String("not a FileDialogError")));
    QVERIFY2(!outcome->value, qPrintable(outcome->value.value_or(QString())));
    QCOMPARE(contentsOf(old), oldBytes);
    QCOMPARE(entriesOf(m_folder->path()), QStringList{QStringLiteral("history.csv")});
}

void TestFileDialogs::saveStaysInTheChosenFolder_data()
{
    // {folder} is the chosen folder's path as a URI writes it; the working folder is its parent.
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("written");  // the name written in the chosen folder; empty: refused
    QTest::addColumn<QString>("error");    // the whole description when refused

    const QString outside = QStringLiteral(" does not name a file inside the chosen folder");
    const QString notLocal = QStringLiteral(" is not a file on this computer");
    QTest::addRow("plain") << "file://{folder}/history.csv" << "history.csv" << QString();
    QTest::addRow("encoded spaces") << "file://{folder}/money%20history%202025.csv" << "money history 2025.csv" << QString();
    QTest::addRow("UTF-8 name") << "file://{folder}/caf%C3%A9%20%C2%A3.csv" << "café £.csv" << QString();
    QTest::addRow("localhost") << "file://localhost{folder}/history.csv" << "history.csv" << QString();
    QTest::addRow("no authority") << "file:{folder}/history.csv" << "history.csv" << QString();

    QTest::addRow("encoded slashes climb out") << "file://{folder}/%2F..%2Fescaped.csv" << QString()
                                               << "file://{folder}/%2F..%2Fescaped.csv" + outside;
    QTest::addRow("encoded slash in the name") << "file://{folder}/..%2Fescaped.csv" << QString()
                                               << "file://{folder}/..%2Fescaped.csv" + outside;
    QTest::addRow("encoded NUL cuts the name") << "file://{folder}/history.csv%00.txt" << QString()
                                               << "file://{folder}/history.csv%00.txt" + outside;
    QTest::addRow("relative name") << "file:escaped.csv" << QString() << "file:escaped.csv" + outside;
    QTest::addRow("relative name with a line break") << "file:escaped\n.csv" << QString()
                                                     << "file:escaped%0A.csv" + outside;
    QTest::addRow("relative folder") << "file:docs/escaped.csv" << QString() << "file:docs/escaped.csv" + outside;
    QTest::addRow("another host") << "file://otherhost{folder}/history.csv" << QString()
                                  << "file://otherhost{folder}/history.csv" + notLocal;
    QTest::addRow("dot-dot segment") << "file://{folder}/../escaped.csv" << QString()
                                     << "file://{folder}/../escaped.csv" + outside;
    QTest::addRow("dot-dot and back") << "file://{folder}/../target/history.csv" << QString()
                                      << "file://{folder}/../target/history.csv" + outside;
    QTest::addRow("encoded dot-dot as the name") << "file://{folder}/%2E%2E" << QString()
                                                 << "file://{folder}/%2E%2E" + outside;
    QTest::addRow("no name") << "file://{folder}/" << QString() << "file://{folder}/" + outside;
    QTest::addRow("web address") << "http://example.com/history.csv" << QString()
                                 << "http://example.com/history.csv" + notLocal;
}

// Whatever the portal answers, Orbitra writes only the one file named in the folder the
// dialog reported, and nothing at all when the answer would lead anywhere else.
void TestFileDialogs::saveStaysInTheChosenFolder()
{
    QFETCH(QString, uri);
    QFETCH(QString, written);
    QFETCH(QString, error);
    const QString parent = m_folder->filePath(QStringLiteral("parent"));
    const QString folder = parent + QStringLiteral("/target");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(parent + QStringLiteral("/docs")));
    writeFile(parent + QStringLiteral("/escaped.csv"), "kept");
    writeFile(folder + QStringLiteral("/history.csv"), "old");
    // A relative answer would land beside the chosen folder.
    const CurrentFolder current(parent);
    const QString encodedFolder = QUrl::fromLocalFile(folder).path(QUrl::FullyEncoded);
    uri.replace(QLatin1String("{folder}"), encodedFolder);
    error.replace(QLatin1String("{folder}"), encodedFolder);
    const QMap<QString, QByteArray> before = treeOf(m_folder->path());
    m_chooser->script = {Way::ReplyThenResponse, 0, {uri}, {}};

    const auto outcome = save(QStringLiteral("Export Orbitra money history"), QStringLiteral("history.csv"), "new");
    waitFor(outcome);

    QMap<QString, QByteArray> expected = before;
    if (written.isEmpty()) {
        QCOMPARE(outcome->error, error);
        QVERIFY2(!outcome->value, qPrintable(outcome->value.value_or(QString())));
    } else {
        QCOMPARE(outcome->error, QString());
        QCOMPARE(outcome->value.value_or(QStringLiteral("(nothing)")), folder + QLatin1Char('/') + written);
        expected.insert(QStringLiteral("parent/target/") + written, "new");
    }
    QCOMPARE(treeOf(m_folder->path()), expected);
}

void TestFileDialogs::chosenUriPaths_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("path");  // empty: refused

    QTest::addRow("file in the root folder") << "file:///history.csv" << "/history.csv";
    QTest::addRow("scheme and host in capitals") << "FILE://LOCALHOST/home/me/a.csv" << "/home/me/a.csv";
    QTest::addRow("encoded folder kept as reported") << "file:///home/me/My%20Files/a.csv" << "/home/me/My Files/a.csv";
    QTest::addRow("name starting with a byte-order mark") << "file:///home/me/%EF%BB%BFa.csv" << "/home/me/﻿a.csv";
    QTest::addRow("dots inside a name") << "file:///home/me/...a..csv" << "/home/me/...a..csv";
    QTest::addRow("percent sign left as written") << "file:///home/me/100%25.csv" << "/home/me/100%.csv";

    QTest::addRow("dot as the name") << "file:///home/me/." << QString();
    QTest::addRow("dot segment in the folder") << "file:///home/./me/a.csv" << QString();
    QTest::addRow("encoded dot-dot in the folder") << "file:///home/me/%2E%2E/a.csv" << QString();
    QTest::addRow("encoded slashes in the folder") << "file:///home/me%2F..%2F..%2Fetc/passwd" << QString();
    QTest::addRow("NUL in the folder") << "file:///home/me%00/a.csv" << QString();
    QTest::addRow("not UTF-8") << "file:///home/me/%FF.csv" << QString();
    QTest::addRow("query") << "file:///home/me/a.csv?x=1" << QString();
    QTest::addRow("fragment") << "file:///home/me/a.csv#x" << QString();
    QTest::addRow("host and nothing else") << "file://localhost" << QString();
    QTest::addRow("user at localhost") << "file://me@localhost/home/me/a.csv" << QString();
    QTest::addRow("port") << "file://localhost:80/home/me/a.csv" << QString();
    QTest::addRow("another scheme named like file") << "files:///home/me/a.csv" << QString();
    QTest::addRow("empty") << "" << QString();
}

void TestFileDialogs::chosenUriPaths()
{
    QFETCH(QString, uri);
    QFETCH(QString, path);

    const ChosenPath chosen = localPathOfChosenUri(uri);
    QCOMPARE(chosen.path, path);
    QCOMPARE(chosen.error.isEmpty(), !path.isEmpty());
}

void TestFileDialogs::openAnswersTheChosenFile_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("name");  // empty: nothing chosen
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("patterns");  // empty: no filter sent

    QTest::addRow("backup restore offers zip and json")
            << QStringLiteral("Choose an Orbitra backup") << QStringList{QStringLiteral("zip"), QStringLiteral("json")} << 0u
            << QStringLiteral("file:///home/me/Orbitra_backup_20250305.zip") << QStringLiteral("Orbitra_backup_20250305.zip")
            << QStringLiteral("/home/me/Orbitra_backup_20250305.zip")
            << QStringList{QStringLiteral("*.zip"), QStringLiteral("*.json")};
    QTest::addRow("import offers every file type")
            << QString() << QStringList() << 0u << QStringLiteral("file:///home/me/Scans/Car%20insurance%20%C2%A3.pdf")
            << QStringLiteral("Car insurance £.pdf") << QStringLiteral("/home/me/Scans/Car insurance £.pdf") << QStringList();
    QTest::addRow("a file without a local path") << QString() << QStringList() << 0u
                                                 << QStringLiteral("https://example.com/statement.pdf") << QString()
                                                 << QString() << QStringList();
    QTest::addRow("a file on localhost") << QString() << QStringList() << 0u
                                         << QStringLiteral("file://localhost/home/me/statement.pdf")
                                         << QStringLiteral("statement.pdf") << QStringLiteral("/home/me/statement.pdf")
                                         << QStringList();
    QTest::addRow("a name leaving its folder") << QString() << QStringList() << 0u
                                               << QStringLiteral("file:///home/me/Documents/%2F..%2F..%2Fetc%2Fpasswd")
                                               << QString() << QString() << QStringList();
    QTest::addRow("cancelled") << QStringLiteral("Choose an Orbitra backup")
                               << QStringList{QStringLiteral("zip"), QStringLiteral("json")} << 1u << QString()
                               << QString() << QString() << QStringList{QStringLiteral("*.zip"), QStringLiteral("*.json")};
}

void TestFileDialogs::openAnswersTheChosenFile()
{
    QFETCH(QString, title);
    QFETCH(QStringList, extensions);
    QFETCH(uint, code);
    QFETCH(QString, uri);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QStringList, patterns);
    m_chooser->script = {Way::ReplyThenResponse, code, uri.isEmpty() ? QStringList() : QStringList{uri}, {}};

    const auto outcome = open(title, extensions);
    waitFor(outcome);

    QCOMPARE(outcome->error, QString());
    QCOMPARE(outcome->value ? outcome->value->name : QString(), name);
    QCOMPARE(outcome->value ? outcome->value->path : QString(), path);

    QCOMPARE(m_chooser->calls.size(), 1);
    const FakeFileChooser::Call &call = m_chooser->calls.constFirst();
    QCOMPARE(call.method, QStringLiteral("OpenFile"));
    QCOMPARE(call.title, title);
    QCOMPARE(call.options.value(QStringLiteral("multiple"), true).toBool(), false);
    QCOMPARE(call.options.value(QStringLiteral("directory"), true).toBool(), false);
    QCOMPARE(call.options.contains(QStringLiteral("filters")), !patterns.isEmpty());
    if (!patterns.isEmpty())
        QCOMPARE(filterPatterns(call.options), patterns);
}

void TestFileDialogs::openFailuresAreRaised_data()
{
    QTest::addColumn<bool>("portal");
    QTest::addColumn<QString>("expected");

    QTest::addRow("no portal") << false << QStringLiteral("no file dialog is available on this desktop");
    QTest::addRow("portal ends the dialog") << true << QStringLiteral("without a choice");
}

void TestFileDialogs::openFailuresAreRaised()
{
    QFETCH(bool, portal);
    QFETCH(QString, expected);
    if (!portal)
        QVERIFY(QDBusConnection(QStringLiteral("portal")).unregisterService(portalService));
    m_chooser->script = {Way::ReplyThenResponse, 2, {}, {}};

    const auto outcome = open(QString(), {});
    waitFor(outcome);

    QVERIFY2(outcome->error.contains(expected), qPrintable(outcome->error));
    QVERIFY(!outcome->value);
}

void TestFileDialogs::qtDialogWhenThePortalCannotShowOne_data()
{
    QTest::addColumn<PortalState>("portal");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("qtShows");     // Qt's dialog can be shown
    QTest::addColumn<bool>("qtAsked");
    QTest::addColumn<QString>("answer");   // the file named in the end; empty: none
    QTest::addColumn<QString>("error");    // part of the description; empty: none

    const QString portalFile = QStringLiteral("portal.zip");
    const QString qtFile = QStringLiteral("qt.zip");
    QTest::addRow("no portal on the bus") << PortalState::Missing << false << true << true << qtFile << QString();
    QTest::addRow("no portal, saving") << PortalState::Missing << true << true << true << qtFile << QString();
    QTest::addRow("portal call fails") << PortalState::ErrorReply << false << true << true << qtFile << QString();
    QTest::addRow("portal ends without a choice") << PortalState::EndsWithoutChoice << true << true << true << qtFile
                                                  << QString();
    QTest::addRow("portal goes away") << PortalState::Vanishes << false << true << true << qtFile << QString();
    // The user answered: asking again would show a second dialog.
    QTest::addRow("cancelled in the portal") << PortalState::Cancelled << true << true << false << QString() << QString();
    QTest::addRow("chosen in the portal") << PortalState::Chosen << false << true << false << portalFile << QString();
    QTest::addRow("neither can be shown") << PortalState::Missing << false << false << true << QString()
                                          << QStringLiteral("no file dialog is available on this desktop; no window");
}

// Every desktop gets a dialog: the portal's where it can show one, Qt's own otherwise.
void TestFileDialogs::qtDialogWhenThePortalCannotShowOne()
{
    QFETCH(PortalState, portal);
    QFETCH(bool, save);
    QFETCH(bool, qtShows);
    QFETCH(bool, qtAsked);
    QFETCH(QString, answer);
    QFETCH(QString, error);
    const auto uriOf = [this](const QString &name) { return QUrl::fromLocalFile(m_folder->filePath(name)).toString(); };
    Script script{Way::ReplyThenResponse, 0, {uriOf(QStringLiteral("portal.zip"))}, {}};
    switch (portal) {
    case PortalState::Missing:
        QVERIFY(QDBusConnection(QStringLiteral("portal")).unregisterService(portalService));
        break;
    case PortalState::ErrorReply:
        script.way = Way::ErrorReply;
        break;
    case PortalState::EndsWithoutChoice:
        script.code = 2;
        break;
    case PortalState::Vanishes:
        script.way = Way::Vanish;
        break;
    case PortalState::Cancelled:
        script.code = 1;
        break;
    case PortalState::Chosen:
        break;
    }
    m_chooser->script = script;
    ScriptedDialogs qt;
    qt.answer = QStringList{uriOf(QStringLiteral("qt.zip"))};
    if (!qtShows)
        qt.unavailable = QStringLiteral("no window");
    FirstAvailableFileDialogs dialogs(m_dialogs.get(), &qt);

    QString named;
    QString told;
    if (save) {
        auto outcome = std::make_shared<Outcome<QString>>();
        collect(dialogs.chooseFileToSave(QStringLiteral("Save portable Orbitra backup"), QStringLiteral("b.zip"), "new"),
                outcome);
        waitFor(outcome);
        named = outcome->value ? QFileInfo(*outcome->value).fileName() : QString();
        told = outcome->error;
        // What Qt's dialog chose is written as the portal's choice would be.
        if (!named.isEmpty())
            QCOMPARE(contentsOf(m_folder->filePath(named)), QByteArray("new"));
    } else {
        auto outcome = std::make_shared<Outcome<ChosenFile>>();
        collect(dialogs.chooseFileToOpen(QStringLiteral("Choose an Orbitra backup"),
                                         {QStringLiteral("zip"), QStringLiteral("json")}),
                outcome);
        waitFor(outcome);
        named = outcome->value ? outcome->value->name : QString();
        told = outcome->error;
    }

    QCOMPARE(named, answer);
    QCOMPARE(told.isEmpty(), error.isEmpty());
    QVERIFY2(told.contains(error), qPrintable(told));
    QCOMPARE(qt.asked.size(), qtAsked ? 1 : 0);
    if (qtAsked) {
        // The same question: title, file types, suggested name.
        const FileDialogQuestion &question = qt.asked.constFirst();
        QCOMPARE(question.kind, save ? FileDialogQuestion::Kind::Save : FileDialogQuestion::Kind::Open);
        QCOMPARE(question.title, save ? QStringLiteral("Save portable Orbitra backup") : QStringLiteral("Choose an Orbitra backup"));
        QCOMPARE(question.extensions, (save ? QStringList() : QStringList{QStringLiteral("zip"), QStringLiteral("json")}));
        QCOMPARE(question.suggestedName, save ? QStringLiteral("b.zip") : QString());
    }
}

void TestFileDialogs::qtDialogAnswersThroughTheSameChecks_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("chosen");  // a URL as Qt's dialog holds it, {folder} for the test's folder
    QTest::addColumn<QString>("answer");  // the file named in the end; empty: none
    QTest::addColumn<QString>("error");

    QTest::addRow("open") << false << true << "file://{folder}/Car insurance £.pdf" << "Car insurance £.pdf" << QString();
    QTest::addRow("open cancelled") << false << false << "file://{folder}/a.pdf" << QString() << QString();
    QTest::addRow("open of a remote file") << false << true << "sftp://server/a.pdf" << QString() << QString();
    QTest::addRow("save") << true << true << "file://{folder}/backup.zip" << "backup.zip" << QString();
    QTest::addRow("save to a remote place") << true << true << "sftp://server/backup.zip" << QString()
                                            << "is not a file on this computer";
}

// Qt's own dialog, made and answered in a window as the user would, then checked as the
// portal's answers are.
void TestFileDialogs::qtDialogAnswersThroughTheSameChecks()
{
    QFETCH(bool, save);
    QFETCH(bool, accept);
    QFETCH(QString, chosen);
    QFETCH(QString, answer);
    QFETCH(QString, error);
    chosen.replace(QLatin1String("{folder}"), m_folder->path());
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nWindow { width: 700; height: 600 }\n", QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(window, qPrintable(component.errorString()));
    window->show();
    QuickFileDialogs dialogs([&window] { return window.get(); });

    QString named;
    QString told;
    std::shared_ptr<Outcome<QString>> saving;
    std::shared_ptr<Outcome<ChosenFile>> opening;
    if (save) {
        saving = std::make_shared<Outcome<QString>>();
        collect(dialogs.chooseFileToSave(QStringLiteral("Save portable Orbitra backup"), QStringLiteral("b.zip"), "new"),
                saving);
    } else {
        opening = std::make_shared<Outcome<ChosenFile>>();
        collect(dialogs.chooseFileToOpen(QString(), {}), opening);
    }
    QObject *dialog = nullptr;
    QTRY_VERIFY2((dialog = window->findChild<QObject *>(QStringLiteral("orbitraFileDialog"))) != nullptr,
                 qPrintable(save ? saving->error : opening->error));
    QCOMPARE(dialog->property("fileMode").toInt(), save ? 2 : 0);
    QVERIFY(dialog->property("visible").toBool());
    // The drawn dialog, as the user's clicks and typing reach it.
    QObject *drawn = nullptr;
    for (QObject *object : window->findChildren<QObject *>())
        if (object->inherits("QQuickFileDialogImpl"))
            drawn = object;
    QVERIFY(drawn);
    const QUrl url(chosen);
    if (save) {
        QCOMPARE(drawn->property("fileName").toString(), QStringLiteral("b.zip"));
        drawn->setProperty("currentFolder", url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash));
        drawn->setProperty("fileName", url.fileName());
    } else {
        if (url.isLocalFile())
            writeFile(url.toLocalFile(), "chosen");
        drawn->setProperty("selectedFile", url);
    }
    QMetaObject::invokeMethod(drawn, accept ? "accept" : "reject");
    if (save) {
        waitFor(saving);
        named = saving->value ? QFileInfo(*saving->value).fileName() : QString();
        told = saving->error;
    } else {
        waitFor(opening);
        named = opening->value ? opening->value->name : QString();
        told = opening->error;
    }

    QCOMPARE(named, answer);
    QVERIFY2(error.isEmpty() ? told.isEmpty() : told.contains(error), qPrintable(told));
    if (save && !answer.isEmpty())
        QCOMPARE(contentsOf(m_folder->filePath(answer)), QByteArray("new"));
}

QTEST_MAIN(TestFileDialogs)

#include "tst_filedialogs.moc"
