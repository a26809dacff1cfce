// Starts the real user interface over a profile made for the purpose and writes a PNG of
// each onboarding step and each tab, light and dark, wide and narrow. Run it under a real
// X server (tools/screenshot uses Xvfb): offscreen rendering drops backgrounds.

#include "core/appinit.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/payload.h"
#include "host/application.h"
#include "core/store.h"
#include "householdgenerator.h"
#include "shots.h"

#include "documents/thumbnailer.h"
#include "onboarding/onboardingmodel.h"
#include "platform/filepreferencestore.h"
#include "platform/memorysecurestore.h"
#include "security/lockmarker.h"
#include "security/pinhash.h"
#include "security/securityservice.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QApplication>

#include <cstring>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QScopeGuard>

#include <algorithm>
#include <cstdio>

using namespace orbitra;

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void scrollPageTo(QQuickItem *page, qreal y)
{
    auto *flick = page ? page->findChild<QQuickItem *>(QStringLiteral("pageFlickable")) : nullptr;
    if (!flick)
        return;
    const qreal most = flick->property("contentHeight").toReal() - flick->height();
    flick->setProperty("contentY", std::max<qreal>(0, std::min(y, most)));
}

namespace {

// The moment every picture is taken at, so that pictures compare across runs.
const DateTime pictureTime(QDate(2025, 3, 5), 10, 30);


// The preference file of the profile being pictured, for pictures that change it.
QString profilePath;

// Writes the preference file a profile starts from: "empty", "fresh" (set up, no records),
// "sample" (a household),
// "damaged" (records that cannot be read) or "newer" (a file of a later version).
void writeProfile(const QString &path, const QString &profile, bool dark)
{
    Json prefs = Json::object();
    prefs["orbitra_dark_mode"] = dark;
    // The locked household also has notifications on, for the Profile tab's pictures.
    prefs["orbitra_notifications_enabled"] = profile.startsWith(QLatin1String("locked"));
    if (profile == QLatin1String("sample") || profile.startsWith(QLatin1String("locked"))) {
        prefs["orbitra_onboarding_complete_v1"] = true;
        prefs["orbitra_data_v1"] = encodePayload(generateHousehold(6, 8, 2025, pictureTime));
    } else if (profile == QLatin1String("fresh")) {
        prefs["orbitra_onboarding_complete_v1"] = true;
    } else if (profile == QLatin1String("damaged")) {
        prefs["orbitra_onboarding_complete_v1"] = true;
        prefs["orbitra_data_v1"] = R"({"bills":[{"id":"b","name":"Rent","amount":"nine hundred"}]})";
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(profile == QLatin1String("newer") ? QByteArray("orbitra-preferences 2\n{}\n")
                                                 : QByteArray::fromStdString(prefs.dump()));
}

// Device unlock that the system offers and the user never completes.
class OfferedDevice final : public DeviceAuthenticator {
public:
    QCoro::Task<bool> isAvailable() override { co_return true; }
    QCoro::Task<bool> authenticate(QString) override { co_return false; }
};

// A keyring that never answers, as on a session without a Secret Service.
class AbsentKeyring final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { throw SecureStoreError("no Secret Service"); }
    QCoro::Task<> write(QString, QString) override { throw SecureStoreError("no Secret Service"); }
    QCoro::Task<> remove(QString) override { throw SecureStoreError("no Secret Service"); }
};

// The keyring a profile starts from, never the user's own: the "locked…" profiles have the
// PIN 2468 in force, "locked-device" with device unlock on, "locked-backoff" after five
// wrong PINs; "locked-keyring" has none that answers (its marker says a PIN is set).
std::unique_ptr<SecureStore> keyringOf(const QString &profile)
{
    if (profile == QLatin1String("locked-keyring"))
        return std::make_unique<AbsentKeyring>();
    auto keyring = std::make_unique<MemorySecureStore>();
    if (profile.startsWith(QLatin1String("locked"))) {
        keyring->values.insert(QString::fromLatin1(securekeys::pin), pinhash::hash(QStringLiteral("2468")));
        keyring->values.insert(QString::fromLatin1(securekeys::lockEnabled), QStringLiteral("1"));
    }
    if (profile == QLatin1String("locked-device"))
        keyring->values.insert(QString::fromLatin1(securekeys::deviceUnlockEnabled), QStringLiteral("1"));
    if (profile == QLatin1String("locked-backoff"))
        keyring->values.insert(QString::fromLatin1(securekeys::retry),
                               QStringLiteral("5 %1").arg(pictureTime.toUsecSinceEpoch() / 1000 + 30'000));
    return keyring;
}

bool takeShots(const QString &outDir, const QString &profile, bool dark, int width, const QList<Shot> &shots)
{
    if (shots.isEmpty())
        return true;
    QTemporaryDir home;
    const QString prefsPath = home.filePath(QStringLiteral("preferences.json"));
    writeProfile(prefsPath, profile, dark);
    profilePath = prefsPath;

    ManualClock clock(pictureTime);
    setAppClock(&clock);
    const auto restoreClock = qScopeGuard([] { setAppClock(nullptr); });
    QQmlEngine engine;
    OrbitraApplication application(&engine, std::make_unique<FilePreferenceStore>(prefsPath), &clock);
    const QString markerPath = home.filePath(QStringLiteral("applock.json"));
    if (profile == QLatin1String("locked-keyring")) {
        LockMarker marker;
        marker.deviceUnlock = true;
        LockMarkerFile(markerPath).write(marker);
    }
    application.useSecurityPlatform(keyringOf(profile), std::make_unique<OfferedDevice>(), markerPath);
    QQuickWindow *window = nullptr;
    bool done = false;
    auto starting = [](OrbitraApplication &app, QQuickWindow *&out, bool &finished) -> QCoro::Task<> {
        out = co_await app.start();
        finished = true;
    }(application, window, done);
    while (!done)
        settle(20);
    if (!window) {
        std::fprintf(stderr, "orbitra-screens: the root window could not be created\n");
        return false;
    }
    window->resize(width, 800);
    window->show();
    settle(600);

    const QString suffix = QStringLiteral("-%1-%2.png").arg(dark ? "dark" : "light").arg(width);
    for (const Shot &shot : shots) {
        shot.prepare(window);
        settle(450);  // past the 180 ms step fade, the 200 ms theme animation and dialog openings
        const QString file = QDir(outDir).filePath(shot.name + suffix);
        if (!window->grabWindow().save(file)) {
            std::fprintf(stderr, "orbitra-screens: cannot write %s\n", qPrintable(file));
            return false;
        }
        std::printf("%s\n", qPrintable(file));
        if (shot.finish)
            shot.finish(window);
    }
    window->close();
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    // The application's thumbnails are drawn by this program in its worker mode.
    if (argc == 2 && std::strcmp(argv[1], "--thumbnail-worker") == 0)
        return runThumbnailWorker(argc, argv);
    QApplication app(argc, argv);  // the Reports page's charts need the widgets' application
    initLibrary();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a PNG of each onboarding step and each tab."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("dir"),
                      QStringLiteral("screenshots")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Only the pictures whose name starts with one of these (comma-separated)."),
                      QStringLiteral("prefixes")});
    parser.process(app);
    // The vault of the pictures' profiles, never the user's own documents folder.
    QTemporaryDir documents;
    qputenv("XDG_DOCUMENTS_DIR", documents.path().toUtf8());
    const QString outDir = parser.value(QStringLiteral("out"));
    QDir().mkpath(outDir);

    QList<Shot> onboarding;
    for (int step = 0; step < OnboardingModel::stepCount; ++step) {
        onboarding.append({QStringLiteral("onboarding-%1").arg(step + 1), [step](QQuickWindow *window) {
                               auto *model = window->findChild<OnboardingModel *>();
                               while (model && model->step() < step)
                                   model->next();
                           }});
    }
    QList<Shot> tabs;
    const QStringList names{"home", "money", "calendar", "vehicles", "documents", "profile"};
    for (int index = 0; index < names.size(); ++index) {
        tabs.append({QStringLiteral("tab-%1").arg(names[index]), [index](QQuickWindow *window) {
                         if (auto *shell = window->findChild<QQuickItem *>(QStringLiteral("shell")))
                             shell->setProperty("index", index);
                     }});
    }

    tabs += homeShots();
    tabs += moneyShots();
    tabs += statementShots();
    tabs += vehicleShots();
    tabs += documentShots();
    tabs += inboxShots();
    tabs += calendarShots();
    tabs += searchShots();
    tabs += reportShots();
    tabs += profileShots();
    // Last: the file is changed behind the store's back, so every later save is refused.
    tabs.append({QStringLiteral("save-failed"), [](QQuickWindow *window) {
                     auto *store = window->property("store").value<OrbitraStore *>();
                     QFile file(profilePath);
                     if (file.open(QIODevice::WriteOnly))
                         file.write("{}");
                     file.close();
                     if (store)
                         store->retrySave();
                 }});
    QList<Shot> locked = lockShots();
    locked += profileLockedShots();
    QList<Shot> lockedDevice{{QStringLiteral("lock-device"), [](QQuickWindow *) {}}};
    QList<Shot> lockedBackOff{{QStringLiteral("lock-backoff"), [](QQuickWindow *) {}}};
    QList<Shot> lockedKeyring{{QStringLiteral("lock-keyring"), [](QQuickWindow *) {}}};
    QList<Shot> fresh{{QStringLiteral("home-empty"), [](QQuickWindow *) {}}};
    if (parser.isSet(QStringLiteral("only"))) {
        const QStringList prefixes = parser.value(QStringLiteral("only")).split(QLatin1Char(','));
        const auto wanted = [&](const Shot &shot) {
            return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return shot.name.startsWith(p); });
        };
        for (QList<Shot> *list : {&onboarding, &tabs, &locked, &lockedDevice, &lockedBackOff, &lockedKeyring, &fresh}) {
            QList<Shot> kept;
            for (const Shot &shot : *list) {
                if (wanted(shot))
                    kept.append(shot);
            }
            *list = kept;
        }
    }
    const QList<Shot> damaged{{QStringLiteral("data-kept-aside"), [](QQuickWindow *) {}}};
    const QList<Shot> newer{{QStringLiteral("data-error"), [](QQuickWindow *) {}}};

    bool ok = true;
    for (const bool dark : {false, true}) {
        for (const int width : {1280, 700}) {
            ok = takeShots(outDir, QStringLiteral("empty"), dark, width, onboarding) && ok;
            ok = takeShots(outDir, QStringLiteral("fresh"), dark, width, fresh) && ok;
            ok = takeShots(outDir, QStringLiteral("sample"), dark, width, tabs) && ok;
            ok = takeShots(outDir, QStringLiteral("damaged"), dark, width, damaged) && ok;
            ok = takeShots(outDir, QStringLiteral("newer"), dark, width, newer) && ok;
            ok = takeShots(outDir, QStringLiteral("locked"), dark, width, locked) && ok;
            ok = takeShots(outDir, QStringLiteral("locked-device"), dark, width, lockedDevice) && ok;
            ok = takeShots(outDir, QStringLiteral("locked-backoff"), dark, width, lockedBackOff) && ok;
            ok = takeShots(outDir, QStringLiteral("locked-keyring"), dark, width, lockedKeyring) && ok;
        }
    }
    return ok ? 0 : 1;
}
