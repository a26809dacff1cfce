// A click on "Paid & advance" on the Money tab, timed in the real program's window from the
// mouse press to the next frame on screen (frameSwapped), for households of 50 and 10,000
// records per list in the real preference file. Beside it, in the same window and run, the
// frame that follows a bare update() of the window: what any frame costs there. Goal: the
// click's frame within 150 ms at 10,000 per list; household size is shown beside it.
// Needs an X server (tools/bench runs it under Xvfb).

#include "householdgenerator.h"

#include "core/appinit.h"
#include "core/payload.h"
#include "core/store.h"
#include "host/application.h"
#include "platform/filepreferencestore.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace orbitra;

namespace {

// Steady clock, so a change of the system time can't distort a measurement. Only differences
// between two calls mean anything.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Taken by value, so sorting leaves the caller's list in its order. Seven values give index 3; an
// even count gives the upper of the middle two, and an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// In the child: the Money tab's first "Paid & advance", scrolled into view.
QQuickItem *paidButton(QQuickWindow *window)
{
    auto *preview = window->findChild<QQuickItem *>(QStringLiteral("billsPreview"));
    if (!preview)
        return nullptr;
    // Rows come from a repeater, so they are found in the item tree, not among QObject children.
    std::vector<QQuickItem *> open{preview};
    // Breadth first: items leave at the front and their children join at the end, so the
    // shallowest match wins. An item that fails the test still has its children searched.
    while (!open.empty()) {
        QQuickItem *item = open.front();
        open.erase(open.begin());
        if (item->objectName() == QLatin1String("rowAction") && item->isVisible()
            && item->property("text").toString() == QLatin1String("Paid & advance"))
            return item;
        const QList<QQuickItem *> children = item->childItems();
        open.insert(open.end(), children.begin(), children.end());
    }
    return nullptr;
}

// Scrolls the enclosing page so that the item's top lies halfway down the view. Without such a
// page it does nothing, and step() then checks whether the button is in the window.
void reveal(QQuickWindow *window, QQuickItem *item)
{
    Q_UNUSED(window)
    QQuickItem *flick = item->parentItem();
    while (flick && flick->objectName() != QLatin1String("pageFlickable"))
        flick = flick->parentItem();
    auto *content = flick ? flick->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return;
    // Measured inside the content item, so the result doesn't depend on how far the page is
    // already scrolled.
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal most = flick->property("contentHeight").toReal() - flick->height();
    // With a view of 800 and content of 2000, a top at 1900 asks for 1500 and is held to 1200, the
    // end of the page. Content shorter than the view makes `most` negative; the inner max keeps
    // clamp's upper bound from falling below its lower one.
    flick->setProperty("contentY", std::clamp(top - flick->height() / 2, 0.0, std::max(0.0, most)));
}

// Times from start() to the swap of the first frame synchronised after `store` announced a
// change (after start() itself when store is null), then calls done with the milliseconds. The
// render thread's own moments are taken, so a busy GUI thread after the frame adds nothing.
void timeFrame(QQuickWindow *window, OrbitraStore *store, const std::function<void()> &start,
               std::function<void(double)> done)
{
    // Shared by the GUI and render threads, hence the atomic flags. `begun` is written before
    // start() and `connections` is used on the GUI thread alone.
    struct Watch {
        qint64 begun = 0;
        std::atomic<bool> changed{false}, synced{false}, finished{false};
        QList<QMetaObject::Connection> connections;
    };
    auto watch = std::make_shared<Watch>();
    if (store)
        watch->connections.append(
            QObject::connect(store, &OrbitraStore::changed, window, [watch] { watch->changed = true; }));
    else
        watch->changed = true;
    // A frame already under way when the change comes was synchronised without it, so its swap
    // must not count. The direct connection runs this where the signal is emitted, while the GUI
    // thread is held for the synchronisation.
    watch->connections.append(QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [watch] {
            if (watch->changed)
                watch->synced = true;
        },
        Qt::DirectConnection));
    watch->connections.append(QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [watch, window, done] {
            // More frames may be swapped before the queued disconnect below runs; the exchange
            // lets only the first one through.
            if (!watch->synced || watch->finished.exchange(true))
                return;
            const double ms = double(nowNs() - watch->begun) / 1e6;
            // Back to the GUI thread, where the connections are dropped and `done` may touch items
            // and start the next step. The time was taken before this hop, so the wait in the
            // queue isn't in it.
            QMetaObject::invokeMethod(
                window,
                [watch, done, ms] {
                    for (const QMetaObject::Connection &c : watch->connections)
                        QObject::disconnect(c);
                    done(ms);
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection));
    watch->begun = nowNs();
    start();
    // Asks for a frame even when start() changed nothing on screen, as with the bare frames, which
    // would otherwise have no swap to wait for.
    window->update();
}

// Clicks `left` more times, each after the window has settled, then the bare frames; prints
// "click <ms> ... frame <ms> ..." and leaves.
struct Clicker : std::enable_shared_from_this<Clicker> {
    QQuickWindow *window = nullptr;
    OrbitraStore *store = nullptr;
    int left = 0;
    std::vector<double> clicks, frames;

    // The timer's copy of the shared pointer keeps the object alive between steps, so a Clicker
    // must be owned by a shared_ptr before this is called.
    void next()
    {
        auto self = shared_from_this();
        // Settled: the save and anything else the last click started have had their time.
        QTimer::singleShot(700, window, [self] { self->step(); });
    }

    // Does one thing per call, then returns to the event loop: a click while any are left, then
    // bare frames until there are as many as clicks, then the output and exit. For 7 clicks that
    // is 14 timed frames.
    void step()
    {
        auto self = shared_from_this();
        if (left > 0) {
            // Looked up afresh each time rather than kept, since a repeater can destroy and
            // recreate its rows when its model changes.
            QQuickItem *button = paidButton(window);
            if (!button) {
                std::fprintf(stderr, "bench_click: no \"Paid & advance\" button on the Money tab\n");
                QCoreApplication::exit(1);
                return;
            }
            reveal(window, button);
            // The scroll drawn first, so that the click's frame is the click's alone.
            QTimer::singleShot(300, window, [self] {
                QQuickItem *shown = paidButton(self->window);
                // The button's centre in scene coordinates, which are the window's own: a 120 by
                // 40 button at (600, 380) is clicked at (660, 400).
                const QPoint at = shown->mapToScene(QPointF(shown->width() / 2, shown->height() / 2)).toPoint();
                if (!QRect(QPoint(), self->window->size()).contains(at)) {
                    std::fprintf(stderr, "bench_click: the button could not be scrolled into view\n");
                    QCoreApplication::exit(1);
                    return;
                }
                const int before = self->changes;
                timeFrame(
                    self->window, self->store,
                    [self, at] { QTest::mouseClick(self->window, Qt::LeftButton, Qt::NoModifier, at); },
                    [self, before](double ms) {
                        // Exactly one change is expected: from 3 the counter must reach 4. At 5
                        // the timed frame might show only part of the click's work, so the whole
                        // run is given up.
                        if (self->changes != before + 1) {
                            std::fprintf(stderr, "bench_click: the click made %d changes\n", self->changes - before);
                            QCoreApplication::exit(1);
                            return;
                        }
                        self->clicks.push_back(ms);
                        --self->left;
                        self->next();
                    });
            });
            return;
        }
        if (frames.size() < clicks.size()) {
            timeFrame(window, nullptr, [] {}, [self](double ms) {
                self->frames.push_back(ms);
                self->next();
            });
            return;
        }
        // main() reads this line back by its two keywords, as in "click 41.200 39.800 frame 8.100
        // 8.300", and takes the last line of the output, so nothing may be printed after it.
        std::printf("click");
        for (double ms : clicks)
            std::printf(" %.3f", ms);
        std::printf(" frame");
        for (double ms : frames)
            std::printf(" %.3f", ms);
        std::printf("\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    int changes = 0;
};

int runChild(QGuiApplication &app, int clicks)
{
    initLibrary();
    QQmlEngine engine;
    OrbitraApplication application(&engine);
    // The window and count come in as parameters, not captures: the lambda object is gone after
    // this statement, while the coroutine may still be suspended in start(). `application`
    // outlives it, as exec() runs below.
    auto starting = [](OrbitraApplication &orbitra, int clicks) -> QCoro::Task<> {
        QQuickWindow *window = co_await orbitra.start();
        if (!window) {
            QCoreApplication::exit(1);
            co_return;
        }
        window->resize(1280, 800);
        // Connected before show(), so the first frame can't be missed, and single-shot, so only
        // one Clicker is made. Switching the tab here leaves next()'s 700 ms for it to be drawn
        // before the first click.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, &orbitra, clicks] {
            auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell"));
            if (!shell) {
                QCoreApplication::exit(1);
                return;
            }
            shell->setProperty("index", 1);
            auto clicker = std::make_shared<Clicker>();
            clicker->window = window;
            clicker->store = orbitra.store();
            clicker->left = clicks;
            QObject::connect(orbitra.store(), &OrbitraStore::changed, window, [clicker] { ++clicker->changes; });
            clicker->next();
        }, Qt::SingleShotConnection);
        window->show();
    }(application, clicks);
    return app.exec();
}

// A profile folder holding a household of `records` per list.
void writeProfile(const QString &dataHome, int records)
{
    // `dataHome` has to be the folder that main() hands the child as XDG_DATA_HOME, or the child
    // would not find this household.
    const QString path = dataHome + QStringLiteral("/orbitra/preferences.dat");
    QDir().mkpath(QFileInfo(path).absolutePath());
    FilePreferenceStore prefs(path);
    QCoro::waitFor(prefs.open());
    QCoro::waitFor(prefs.setFlag(QString::fromLatin1(prefkeys::onboardingComplete), true));
    const StoreData data = generateHousehold(records, 24, 7, DateTime(QDate::currentDate(), 9));
    QCoro::waitFor(prefs.setText(QString::fromLatin1(prefkeys::data), fromStd(encodePayload(data))));
}

}  // namespace

int main(int argc, char *argv[])
{
    // Looked for before the parent's own set-up, so that a child goes straight to its window and
    // starts no children itself. The bound on i makes sure a count follows the flag.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--child") {
            QGuiApplication app(argc, argv);
            return runChild(app, QByteArray(argv[i + 1]).toInt());
        }
    }

    QGuiApplication app(argc, argv);
    initLibrary();
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Clicks at each size (median)."), QStringLiteral("n"),
                      QStringLiteral("7")});
    parser.addOption({QStringLiteral("records"), QStringLiteral("Ignored here.")});
    parser.parse(app.arguments());
    // Text that isn't a number converts to 0, so it ends up as one click.
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_click: needs an X server (DISPLAY); run it through tools/bench\n");
        return 1;
    }

    std::printf("bench_click: \"Paid & advance\" on the Money tab, from the click to the next frame, median of %d "
                "clicks; households get 24 history entries per record\n",
                runs);
    for (const int records : {50, 10000}) {
        // One new home for each size, deleted at the end of the pass, when the child has already
        // finished.
        QTemporaryDir home;
        writeProfile(home.filePath(QStringLiteral("data")), records);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the child at the generated profile instead of the user's own; the parent's
        // environment stays as it is.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::number(runs)});
        // Five minutes in all. The fixed waits alone are 1.7 s for each run (1 s before a click,
        // 0.7 s before a bare frame), so 7 runs need about 12 s and some 176 would use up the
        // limit.
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_click: the child for %d records failed: %s\n", records,
                         child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        std::vector<double> clicks, frames;
        // The list that numbers go to, switched by each keyword; words before the first keyword
        // are dropped.
        std::vector<double> *into = nullptr;
        for (const QByteArray &word : words) {
            if (word == "click")
                into = &clicks;
            else if (word == "frame")
                into = &frames;
            else if (into)
                into->push_back(word.toDouble());
        }
        const double click = median(clicks), frame = median(frames);
        std::printf("%5d per list: click to its frame %8.1f ms (slowest %8.1f)   a bare frame of the window %6.1f ms   "
                    "ratio %5.2fx   ",
                    records, click, clicks.empty() ? 0 : *std::max_element(clicks.begin(), clicks.end()), frame,
                    frame > 0 ? click / frame : 0.0);
        // A missed goal is only printed; the exit code stays 0 and reports failures to measure.
        if (records > 1000)
            std::printf("goal 150 ms: %s\n", click <= 150 ? "met" : "MISSED");
        else
            std::printf("(no goal at this size)\n");
        // Piped output is buffered in blocks, so without this the small household's line would not
        // show until later.
        std::fflush(stdout);
    }
    return 0;
}
