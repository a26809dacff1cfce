// Runs the real orbitra program on an X server and a session bus of the test's own, each
// run over an empty home, and looks at it from outside as a desktop would.

#include "fakes/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The program waits this long for the portal's answer before taking it as none.
constexpr auto portalTimeout = 2s;

template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The test's own X connection: sees every top-level window that gets mapped, and sends
// what a window manager sends when the user closes a window.
class XClient {
public:
    ~XClient()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    bool open(const QByteArray &display)
    {
        int screen = 0;
        m_c = xcb_connect(display.constData(), &screen);
        if (xcb_connection_has_error(m_c))
            return false;
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&roots);
        m_root = roots.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        sync();
        return true;
    }

    // Top-level windows mapped since the last call, in order.
    QList<xcb_window_t> takeMapped()
    {
        readEvents();
        return std::exchange(m_mapped, {});
    }

    // From now on, counts the changes of the window's properties.
    void watchProperties(xcb_window_t window)
    {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        readEvents();
        m_changed.clear();
    }

    // How often the property was written or removed since the last call.
    int takeChanges(const char *property)
    {
        readEvents();
        return int(m_changed.removeAll(atom(property)));
    }

    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(m_c);
    }

    // A plain window of the test's own, mapped over everything else.
    xcb_window_t cover(int width, int height)
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, uint16_t(width), uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_c, window);
        readEvents();
        m_mapped.removeAll(window);
        return window;
    }

    // The top-level windows from the bottom of the stack to its top.
    QList<xcb_window_t> stackingOrder()
    {
        const ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr),
                                                    &std::free);
        if (!tree)
            return {};
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
    }

    // The X resources programs read at start (what xrdb sets); empty removes them.
    void setResources(const QByteArray &text)
    {
        if (text.isEmpty())
            xcb_delete_property(m_c, m_root, XCB_ATOM_RESOURCE_MANAGER);
        else
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                                uint32_t(text.size()), text.constData());
        sync();
    }

private:
    xcb_atom_t atom(const char *name)
    {
        const ReplyPtr<xcb_intern_atom_reply_t> reply(
                xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr),
                &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A round trip: every event the server made before it has arrived afterwards.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    void readEvents()
    {
        sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->event == m_root && !map->override_redirect)
                    m_mapped.append(map->window);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                m_changed.append(reinterpret_cast<xcb_property_notify_event_t *>(event)->atom);
            }
            std::free(event);
        }
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    QList<xcb_window_t> m_mapped;
    QList<xcb_atom_t> m_changed;
};

struct Geometry {
    quint32 id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

QString output(const QString &program, const QStringList &arguments, const QByteArray &display)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(10'000))
        return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// What xwininfo says of the window named orbitra.
std::optional<Geometry> windowNamedOrbitra(const QByteArray &display)
{
    const QString text = output(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("orbitra")}, display);
    const auto number = [&text](const char *label) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label)));
        return pattern.match(text).captured(1).toInt();
    };
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(text);
    if (!id.hasMatch())
        return std::nullopt;
    return Geometry{id.captured(1).toUInt(nullptr, 16), number("Absolute upper-left X"),
                    number("Absolute upper-left Y"), number("Width"), number("Height")};
}

// xprop's line for one property of a window, such as `WM_CLASS(STRING) = "a", "b"`.
QString propertyLine(quint32 window, const char *property, const QByteArray &display)
{
    return output(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(property)}, display)
            .trimmed();
}

QString themeVariantLine(const QString &variant)
{
    return variant.isEmpty() ? QStringLiteral("_GTK_THEME_VARIANT:  not found.")
                             : QStringLiteral("_GTK_THEME_VARIANT(UTF8_STRING) = \"%1\"").arg(variant);
}

// Waits for a process that prints one line on stdout once it is ready, and answers it.
QByteArray firstLine(QProcess &process, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!process.canReadLine() && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

enum class Portal { None, Answer, Error, Silent };

}  // namespace

Q_DECLARE_METATYPE(Portal)

class TestHost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windowOpensAtItsGeometryAndClosesWithZero_data();
    void windowOpensAtItsGeometryAndClosesWithZero();
    void failedStartExitsWithOneAndNoWindow_data();
    void failedStartExitsWithOneAndNoWindow();
    void titleBarFollowsTheDesktopScheme_data();
    void titleBarFollowsTheDesktopScheme();
    void titleBarFollowsChangesOfTheScheme_data();
    void titleBarFollowsChangesOfTheScheme();
    void secondStartShowsTheFirstAndLeaves();
    void unreadableDataIsExplainedAndLeftAlone_data();
    void unreadableDataIsExplainedAndLeftAlone();
    void fileSizeLimitFailsTheWriteNotTheProgram();
    void terminationWaitsForThePendingWrite();

private:
    QProcessEnvironment programEnvironment(const QStringList &env) const;
    QString dataFile() const { return m_home->path() + QStringLiteral("/data/orbitra/preferences.dat"); }
    // Starts the program over this test's home; env entries are NAME=value.
    void startProgram(const QStringList &env = {}, const QString &program = QStringLiteral(ORBITRA_PROGRAM),
                      const QStringList &arguments = {});
    // Waits for the program's window to be mapped and answers what xwininfo says of it.
    Geometry waitForWindow();
    void closeAndExpectZero(quint32 window);
    void startPortal(Portal portal, uint answer = 0);
    void sendSettingChanged(const QByteArray &line);
    // Polls until the window's variant is the expected one, then answers xprop's line.
    QString waitForThemeVariant(quint32 window, const QString &expected, std::chrono::milliseconds limit = 5s);
    // Everything the program wrote on stderr so far (QVERIFY2 reads its message even when it
    // passes, so reading must not lose what was read before).
    QString programOutput()
    {
        m_output += QString::fromLocal8Bit(m_program.readAllStandardError());
        return m_output;
    }
    QString m_output;

    QTemporaryDir m_scratch;
    QProcess m_xvfb;
    QProcess m_bus;
    QByteArray m_display;
    QString m_busAddress;
    XClient m_x;

    std::unique_ptr<QTemporaryDir> m_home;
    QProcess m_program;
    QProcess m_portal;
};

void TestHost::initTestCase()
{
    QVERIFY(m_scratch.isValid());

    // Xvfb picks a free display and names it on the descriptor given.
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1920x1200x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(m_xvfb.waitForStarted(), qPrintable(m_xvfb.errorString()));
    const QByteArray number = firstLine(m_xvfb, 20'000);
    QVERIFY2(!number.isEmpty(), m_xvfb.readAllStandardError().constData());
    m_display = ':' + number;
    QVERIFY2(m_x.open(m_display), m_display.constData());

    // A session bus with nothing to start on demand, so no real portal answers.
    QFile standard(QStringLiteral("/usr/share/dbus-1/session.conf"));
    QVERIFY(standard.open(QIODevice::ReadOnly));
    QByteArray config;
    while (!standard.atEnd()) {
        const QByteArray line = standard.readLine();
        if (!line.contains("servicedir"))
            config += line;
    }
    const QString configPath = m_scratch.filePath(QStringLiteral("session.conf"));
    QFile copy(configPath);
    QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(config) == config.size());
    copy.close();
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + configPath,
                                                QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    QVERIFY2(m_bus.waitForStarted(), qPrintable(m_bus.errorString()));
    m_busAddress = QString::fromLatin1(firstLine(m_bus, 20'000));
    QVERIFY2(!m_busAddress.isEmpty(), m_bus.readAllStandardError().constData());
}

void TestHost::cleanupTestCase()
{
    for (QProcess *process : {&m_bus, &m_xvfb}) {
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
    }
}

void TestHost::init()
{
    m_output.clear();
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
}

void TestHost::cleanup()
{
    for (QProcess *process : {&m_program, &m_portal}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    m_x.setResources({});
    m_x.takeMapped();
    m_home.reset();
}

QProcessEnvironment TestHost::programEnvironment(const QStringList &env) const
{
    const QString home = m_home->path();
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Built from nothing, so that nothing of the machine's own session leaks in.
    QProcessEnvironment childEnv;
    childEnv.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    childEnv.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    childEnv.insert(QStringLiteral("TZ"), QStringLiteral("Europe/London"));
    childEnv.insert(QStringLiteral("HOME"), home);
    childEnv.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    childEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    childEnv.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    childEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    childEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    childEnv.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    childEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    for (const QString &entry : env)
        childEnv.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    return childEnv;
}

void TestHost::startProgram(const QStringList &env, const QString &program, const QStringList &arguments)
{
    m_program.setProcessEnvironment(programEnvironment(env));
    m_program.start(program, arguments);
    QVERIFY2(m_program.waitForStarted(), qPrintable(m_program.errorString()));
}

Geometry TestHost::waitForWindow()
{
    QList<xcb_window_t> mapped;
    QDeadlineTimer deadline(20s);
    while (mapped.isEmpty() && m_program.state() == QProcess::Running && !deadline.hasExpired()) {
        QTest::qWait(20);
        mapped = m_x.takeMapped();
    }
    [&] {
        QVERIFY2(m_program.state() == QProcess::Running, qPrintable(programOutput()));
        QCOMPARE(mapped.size(), 1);
    }();
    if (QTest::currentTestFailed())
        return {};
    const std::optional<Geometry> window = windowNamedOrbitra(m_display);
    [&] {
        QVERIFY2(window, "no window is named orbitra");
        QCOMPARE(window->id, quint32(mapped.first()));
    }();
    return window.value_or(Geometry{});
}

void TestHost::closeAndExpectZero(quint32 window)
{
    m_x.requestClose(window);
    QVERIFY2(m_program.waitForFinished(10'000), "the program did not end when its window was closed");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(m_program.exitCode() == 0, qPrintable(programOutput()));
    QCOMPARE(m_x.takeMapped(), QList<xcb_window_t>());
}

void TestHost::startPortal(Portal portal, uint answer)
{
    if (portal == Portal::None)
        return;
    const QStringList arguments = portal == Portal::Answer ? QStringList{QStringLiteral("answer"), QString::number(answer)}
                                  : portal == Portal::Error ? QStringList{QStringLiteral("error")}
                                                            : QStringList{QStringLiteral("silent")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    m_portal.setProcessEnvironment(env);
    m_portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_portal.start(QStringLiteral(FAKE_PORTAL), arguments);
    QVERIFY2(m_portal.waitForStarted(), qPrintable(m_portal.errorString()));
    QCOMPARE(firstLine(m_portal, 10'000), QByteArray("ready"));
}

void TestHost::sendSettingChanged(const QByteArray &line)
{
    QVERIFY(m_portal.state() == QProcess::Running);
    m_portal.write(line + '\n');
    QVERIFY(m_portal.waitForBytesWritten(5000));
}

QString TestHost::waitForThemeVariant(quint32 window, const QString &expected, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    QString line = propertyLine(window, "_GTK_THEME_VARIANT", m_display);
    while (line != themeVariantLine(expected) && !deadline.hasExpired()) {
        QTest::qWait(50);
        line = propertyLine(window, "_GTK_THEME_VARIANT", m_display);
    }
    return line;
}

void TestHost::windowOpensAtItsGeometryAndClosesWithZero_data()
{
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<QRect>("expected");

    QTest::addRow("unscaled") << QStringList() << QByteArray() << QRect(10, 10, 1280, 720);
    QTest::addRow("scale factor 1.5") << QStringList{QStringLiteral("QT_SCALE_FACTOR=1.5")} << QByteArray()
                                      << QRect(15, 15, 1920, 1080);
    QTest::addRow("144 dpi desktop") << QStringList() << QByteArray("Xft.dpi:\t144\n") << QRect(15, 15, 1920, 1080);
}

// One window, where it asked to be in physical pixels (no window manager moves it here),
// named for the desktop, and closing it as a window manager does ends the program with 0.
void TestHost::windowOpensAtItsGeometryAndClosesWithZero()
{
    QFETCH(QStringList, env);
    QFETCH(QByteArray, resources);
    QFETCH(QRect, expected);

    m_x.setResources(resources);
    startProgram(env);
    if (QTest::currentTestFailed())
        return;
    const Geometry window = waitForWindow();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QRect(window.x, window.y, window.width, window.height), expected);
    QCOMPARE(propertyLine(window.id, "WM_CLASS", m_display), QStringLiteral("WM_CLASS(STRING) = \"orbitra\", \"orbitra\""));
    QCOMPARE(propertyLine(window.id, "_NET_WM_NAME", m_display),
             QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"orbitra\""));

    closeAndExpectZero(window.id);
}

void TestHost::failedStartExitsWithOneAndNoWindow_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QString>("said");

    const QString program = QStringLiteral(ORBITRA_PROGRAM);
    const QString probe = QStringLiteral(HOST_PROBE);
    // Qt's X11 platform cannot start without a display; Qt would abort.
    QTest::addRow("no display") << program << QStringList() << QStringList{QStringLiteral("DISPLAY=")}
                                << QStringLiteral("could not connect to display");
    // Nothing outside the program makes its own root fail, so the probe runs the same host
    // with the engine sent to a root file that does not exist.
    QTest::addRow("root cannot be made") << probe << QStringList{QStringLiteral("missing-root")} << QStringList()
                                         << QStringLiteral("Orbitra could not create its window");
    QTest::addRow("start-up throws") << probe << QStringList{QStringLiteral("failing-preferences")}
                                     << QStringList() << QStringLiteral("Orbitra could not start: disk full");
}

// Exit code 1, a reason on stderr, and nothing ever mapped: no window, no message box.
void TestHost::failedStartExitsWithOneAndNoWindow()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, env);
    QFETCH(QString, said);

    startProgram(env, program, arguments);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_program.waitForFinished(30'000), "the program did not end");
    const QString errors = programOutput();
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(m_program.exitCode() == 1,
             qPrintable(QStringLiteral("exit code %1: %2").arg(m_program.exitCode()).arg(errors)));
    QVERIFY2(errors.contains(said), qPrintable(errors));
    QCOMPARE(m_x.takeMapped(), QList<xcb_window_t>());
}

void TestHost::titleBarFollowsTheDesktopScheme_data()
{
    QTest::addColumn<Portal>("portal");
    QTest::addColumn<uint>("answer");
    QTest::addColumn<QString>("variant");

    QTest::addRow("prefers dark") << Portal::Answer << 1u << QStringLiteral("dark");
    QTest::addRow("prefers light") << Portal::Answer << 2u << QStringLiteral("light");
    QTest::addRow("no preference") << Portal::Answer << 0u << QStringLiteral("light");
    QTest::addRow("no portal") << Portal::None << 0u << QString();
    QTest::addRow("portal error") << Portal::Error << 0u << QString();
    QTest::addRow("portal never answers") << Portal::Silent << 0u << QString();
}

void TestHost::titleBarFollowsTheDesktopScheme()
{
    QFETCH(Portal, portal);
    QFETCH(uint, answer);
    QFETCH(QString, variant);

    startPortal(portal, answer);
    if (QTest::currentTestFailed())
        return;
    QDeadlineTimer portalGaveUp(portalTimeout + 500ms);
    startProgram();
    if (QTest::currentTestFailed())
        return;
    const Geometry window = waitForWindow();
    if (QTest::currentTestFailed())
        return;
    if (!variant.isEmpty()) {
        QCOMPARE(waitForThemeVariant(window.id, variant), themeVariantLine(variant));
    } else {
        // Nothing to wait for: look again once even an unanswered call has timed out.
        QCOMPARE(propertyLine(window.id, "_GTK_THEME_VARIANT", m_display), themeVariantLine({}));
        if (portal == Portal::Silent)
            QTest::qWait(int(portalGaveUp.remainingTime()));
        else
            QTest::qWait(300);
        QCOMPARE(propertyLine(window.id, "_GTK_THEME_VARIANT", m_display), themeVariantLine({}));
    }
    closeAndExpectZero(window.id);
}

void TestHost::titleBarFollowsChangesOfTheScheme_data()
{
    QTest::addColumn<Portal>("portal");
    QTest::addColumn<QString>("initial");

    QTest::addRow("after an answer") << Portal::Answer << QStringLiteral("light");
    QTest::addRow("after no answer") << Portal::Silent << QString();
}

// The portal's SettingChanged moves the title bar both ways, whatever the first read gave,
// and no other setting moves it.
void TestHost::titleBarFollowsChangesOfTheScheme()
{
    QFETCH(Portal, portal);
    QFETCH(QString, initial);

    startPortal(portal, 2);
    if (QTest::currentTestFailed())
        return;
    startProgram();
    if (QTest::currentTestFailed())
        return;
    const Geometry window = waitForWindow();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(waitForThemeVariant(window.id, initial), themeVariantLine(initial));

    // Contrast, and GNOME's own key of the same name, are not the portal's colour scheme.
    // Taken for it, their 0 (no preference) would write the hint once more before dark:
    // the bus keeps the portal's signals in order, and X the program's writes.
    m_x.watchProperties(window.id);
    sendSettingChanged("org.freedesktop.appearance contrast 0");
    sendSettingChanged("org.gnome.desktop.interface color-scheme 0");
    sendSettingChanged("org.freedesktop.appearance color-scheme 1");
    QCOMPARE(waitForThemeVariant(window.id, QStringLiteral("dark")), themeVariantLine(QStringLiteral("dark")));
    QCOMPARE(m_x.takeChanges("_GTK_THEME_VARIANT"), 1);
    sendSettingChanged("org.freedesktop.appearance color-scheme 0");
    QCOMPARE(waitForThemeVariant(window.id, QStringLiteral("light")), themeVariantLine(QStringLiteral("light")));

    closeAndExpectZero(window.id);
}

// A second start over the same data folder brings the first one's window to the front and
// leaves with 0, without a window of its own.
void TestHost::secondStartShowsTheFirstAndLeaves()
{
    startProgram();
    if (QTest::currentTestFailed())
        return;
    const Geometry window = waitForWindow();
    if (QTest::currentTestFailed())
        return;
    const xcb_window_t cover = m_x.cover(window.width + 40, window.height + 40);
    QVERIFY(m_x.stackingOrder().indexOf(cover) > m_x.stackingOrder().indexOf(window.id));

    QProcess second;
    second.setProcessEnvironment(programEnvironment({}));
    second.start(QStringLiteral(ORBITRA_PROGRAM), {});
    QVERIFY2(second.waitForFinished(20'000), "the second start did not leave");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
    QTRY_VERIFY(m_x.stackingOrder().indexOf(window.id) > m_x.stackingOrder().indexOf(cover));
    QCOMPARE(m_x.takeMapped(), QList<xcb_window_t>());
    QVERIFY(m_program.state() == QProcess::Running);
    closeAndExpectZero(window.id);
}

void TestHost::unreadableDataIsExplainedAndLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("FIFO at the data file") << "fifo";
    QTest::addRow("file of a newer version") << "newer";
}

// Data that cannot be read at all is not a new installation: a window says which file and
// why, nothing is moved or written, and closing it leaves with 1. A FIFO never hangs it.
void TestHost::unreadableDataIsExplainedAndLeftAlone()
{
    QFETCH(QString, kind);
    const QString path = dataFile();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray newer = "orbitra-preferences 2\n{\"orbitra_dark_mode\":true}\n";
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(newer) == newer.size());
    }
    const QStringList before = QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    startProgram();
    if (QTest::currentTestFailed())
        return;
    const Geometry window = waitForWindow();
    if (QTest::currentTestFailed())
        return;
    m_x.requestClose(window.id);
    QVERIFY2(m_program.waitForFinished(10'000), "the program did not end when its window was closed");
    const QString errors = programOutput();
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(m_program.exitCode() == 1, qPrintable(errors));
    QVERIFY2(errors.contains(path), qPrintable(errors));
    QStringList after = QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    after.removeAll(QStringLiteral("orbitra.lock"));
    QCOMPARE(after, before);
    if (kind == QLatin1String("newer")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), newer);
    }
}

// Past a file-size limit the kernel would end the process with SIGXFSZ before the write
// could fail; the write fails instead, and here (a write start-up needs) start-up fails.
void TestHost::fileSizeLimitFailsTheWriteNotTheProgram()
{
    const QString path = dataFile();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Data from before the first-run flag: loading writes the flag, a file of about 4 kB.
    const QByteArray payload = "{\"expenses\":[" + QByteArray(4000, ' ') + "]}";
    const QByteArray bytes = "orbitra-preferences 1\n{\"orbitra_data_v1\":" + QByteArray::number(payload.size()) + "}\n" + payload;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    m_program.setChildProcessModifier([] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    startProgram();
    m_program.setChildProcessModifier({});
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_program.waitForFinished(30'000), "the program did not end");
    const QString errors = programOutput();
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(m_program.exitCode() == 1, qPrintable(errors));
    QVERIFY2(errors.contains(QLatin1String("could not be saved")), qPrintable(errors));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

// SIGTERM (a logout) while a change is on its way to the disk: the process waits for it,
// then leaves with 0.
void TestHost::terminationWaitsForThePendingWrite()
{
    const QString written = m_home->path() + QStringLiteral("/slow-preferences.txt");
    m_program.setProcessChannelMode(QProcess::SeparateChannels);
    startProgram({}, QStringLiteral(HOST_PROBE), {QStringLiteral("slow-write"), written});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(firstLine(m_program, 30'000), QByteArray("change made"));
    m_program.terminate();
    QVERIFY2(m_program.waitForFinished(20'000), "the program did not end");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(m_program.exitCode() == 0, qPrintable(programOutput()));
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("orbitra_dark_mode=true"));
}

int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    TestHost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host.moc"
