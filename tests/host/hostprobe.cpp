// The program's own host, run over a start-up made to fail; tst_host runs it.
//
//   hostprobe missing-root          the engine is sent to a root file that does not exist
//   hostprobe failing-preferences   loading needs a preference write, and every write fails
//   hostprobe slow-write <file>     once the window is up, changes a preference whose write
//                                   takes 1.5 s to reach <file>, and says "change made"

#include "core/store.h"
#include "fakes/fakepreferencestore.h"
#include "host.h"

#include "platform/atomicfile.h"

#include <QGuiApplication>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <cstdio>
#include <cstring>

namespace {

class MissingRoot : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile && url == QUrl(QStringLiteral("qrc:/qt/qml/Orbitra/Main.qml")))
            return QUrl(QStringLiteral("qrc:/qt/qml/Orbitra/NoSuchRoot.qml"));
        return url;
    }
};

// Preferences in memory whose writes reach a text file of key=value lines only after a
// pause, as a large household's save takes its time.
class SlowPreferenceStore final : public orbitra::PreferenceStore {
public:
    explicit SlowPreferenceStore(QString path) : m_path(std::move(path)) { m_pool.setMaxThreadCount(1); }

    QCoro::Task<> open() override { co_return; }
    std::optional<bool> flag(const QString &key) const override
    {
        return m_flags.contains(key) ? std::optional<bool>(m_flags.value(key)) : std::nullopt;
    }
    std::optional<QString> text(const QString &) const override { return std::nullopt; }
    QCoro::Task<> setFlag(const QString &key, bool value) override
    {
        m_flags.insert(key, value);
        return write();
    }
    QCoro::Task<> setText(const QString &, const QString &) override { return write(); }
    QCoro::Task<> remove(const QString &key) override
    {
        m_flags.remove(key);
        return write();
    }
    QCoro::Task<QString> keepAside(const QString &, const QString &) override { co_return QString(); }
    bool waitForWrites(int milliseconds) override { return m_pool.waitForDone(milliseconds); }

private:
    QCoro::Task<> write()
    {
        QByteArray lines;
        for (auto it = m_flags.cbegin(); it != m_flags.cend(); ++it)
            lines += it.key().toUtf8() + '=' + (it.value() ? "true" : "false") + '\n';
        QFuture<QString> writing = QtConcurrent::run(&m_pool, [path = m_path, lines] {
            QThread::msleep(1500);
            return orbitra::writeFileAtomically(path, {lines});
        });
        co_await writing;
    }

    QString m_path;
    QMap<QString, bool> m_flags{{QString::fromLatin1(orbitra::prefkeys::onboardingComplete), true}};
    QThreadPool m_pool;
};

// Once the root window is shown, changes a preference through its store.
void changeOnceShown()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            auto *store = window->isExposed() ? window->property("store").value<orbitra::OrbitraStore *>() : nullptr;
            if (!store)
                continue;
            timer->stop();
            timer->deleteLater();
            store->setDarkMode(true);
            std::printf("change made\n");
            std::fflush(stdout);
            return;
        }
    });
    timer->start(50);
}

}  // namespace

int main(int argc, char *argv[])
{
    const char *fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "missing-root") == 0) {
        MissingRoot interceptor;
        return orbitra::runHost(argc, argv, nullptr,
                                [&interceptor](QQmlEngine &engine) { engine.addUrlInterceptor(&interceptor); });
    }
    if (std::strcmp(fault, "failing-preferences") == 0) {
        auto preferences = std::make_unique<orbitra::test::FakePreferenceStore>();
        // Data from before onboarding: loading records that the user is already set up.
        preferences->values.insert(QString::fromLatin1(orbitra::prefkeys::data), QStringLiteral("not a payload"));
        preferences->failWrites = true;
        return orbitra::runHost(argc, argv, std::move(preferences));
    }
    if (std::strcmp(fault, "slow-write") == 0 && argc > 2) {
        auto preferences = std::make_unique<SlowPreferenceStore>(QString::fromLocal8Bit(argv[2]));
        return orbitra::runHost(argc, argv, std::move(preferences), [](QQmlEngine &) { changeOnceShown(); });
    }
    std::fprintf(stderr, "usage: hostprobe missing-root | failing-preferences | slow-write <file>\n");
    return 2;
}
