#include "application.h"

#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/store.h"
#include "money/categorybudgets.h"
#include "core/theme.h"
#include "documents/documentinbox.h"
#include "documents/documenttextindex.h"
#include "documents/thumbnailservice.h"
#include "notifications/notificationservice.h"
#include "platform/deviceauthenticator.h"
#include "platform/filepreferencestore.h"
#include "platform/notificationfacility.h"
#include "platform/keychainsecurestore.h"
#include "platform/pamauthenticator.h"
#include "platform/portalfiledialogs.h"
#include "platform/quickfiledialogs.h"
#include "profile/backupoperations.h"
#include "security/lockmarker.h"
#include "security/securityservice.h"

#include <QDBusConnection>
#include <QOpenGLContext>
#include <QPdfDocument>
#include <QThread>

#include <algorithm>
#include <functional>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>

namespace orbitra {

namespace {

// Runs `work` on a thread of its own from construction until wait(), or the end of the scope.
class Meanwhile {
public:
    explicit Meanwhile(std::function<void()> work) : m_thread(QThread::create(std::move(work))) { m_thread->start(); }
    ~Meanwhile() { wait(); }
    Q_DISABLE_COPY_MOVE(Meanwhile)

    void wait() { m_thread->wait(); }

private:
    std::unique_ptr<QThread> m_thread;
};

}  // namespace

OrbitraApplication::OrbitraApplication(QQmlEngine *engine, std::unique_ptr<PreferenceStore> preferences,
                                       const Clock *clock, QObject *parent)
    : QObject(parent),
      m_engine(engine),
      m_preferences(preferences ? std::move(preferences)
                                : std::make_unique<FilePreferenceStore>(FilePreferenceStore::defaultPath())),
      m_clock(clock ? clock : &appClock())
{
}

OrbitraApplication::~OrbitraApplication()
{
    if (m_fileDialogs && installedFileDialogs() == m_fileDialogs.get())
        setFileDialogs(nullptr);
    // The views go first: their bindings read the store until they are gone.
    delete m_window;
}

void OrbitraApplication::useNotificationFacility(std::unique_ptr<NotificationFacility> facility)
{
    m_notificationFacility = std::move(facility);
}

void OrbitraApplication::useSecurityPlatform(std::unique_ptr<SecureStore> secureStore,
                                             std::unique_ptr<DeviceAuthenticator> device, QString markerPath)
{
    m_secureStore = std::move(secureStore);
    m_device = std::move(device);
    m_markerPath = std::move(markerPath);
}

QCoro::Task<QQuickWindow *> OrbitraApplication::start()
{
    // 1. Bind the UI toolkit: graphics, style, fonts and the module's import path. Two parts
    // take longer than the services' start and touch nothing of theirs, so they run on threads
    // of their own meanwhile: loading the graphics driver, which the first window would do
    // (a context made elsewhere does it; nothing here touches the graphics until the root),
    // and unpacking the compressed icon fonts to register them (the font database is
    // thread-safe). Both are waited for before the root is made.
    std::optional<Meanwhile> graphics;
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL)
        graphics.emplace([] {
            QOpenGLContext context;
            context.create();
        });
    Meanwhile iconFonts(&Theme::registerIconFonts);
    if (QQuickStyle::name() != QLatin1String("Material"))  // may be set once per process only
        QQuickStyle::setStyle(QStringLiteral("Material"));
    Theme::useApplicationFont();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));

    // 2. The PDF renderer initialises its library with the first document object.
    { QPdfDocument warmUp; }
    // Thumbnails are drawn by this same program in its worker mode: one worker per core, and no
    // more than four, each a process with the PDF library in it.
    m_thumbnails = new ThumbnailService(QCoreApplication::applicationFilePath(), {QStringLiteral("--thumbnail-worker")},
                                        ThumbnailService::defaultCacheFolder(), std::min(QThread::idealThreadCount(), 4),
                                        std::chrono::seconds(10), this);
    m_engine->addImageProvider(QStringLiteral("orbitrathumbnail"), new ThumbnailImageProvider(m_thumbnails));

    // 3–5. The services, each initialised before the next is made.
    m_notifications = new OrbitraNotificationService(m_notificationFacility.get(), m_clock, this);
    co_await m_notifications->initialize();
    if (!m_secureStore)
        m_secureStore = std::make_unique<KeychainSecureStore>();
    if (!m_device) {
        m_devicePrompt = new DevicePasswordPrompt(this);
        m_device = std::make_unique<PamAuthenticator>(m_devicePrompt);
    }
    m_security = new OrbitraSecurityService(m_secureStore.get(), m_device.get(), m_clock, this);
    m_security->setDevicePrompt(m_devicePrompt);
    m_security->setMarkerPath(m_markerPath ? *m_markerPath : LockMarkerFile::defaultPath());
    co_await m_security->initialize();

    // 6–7. The store, re-planning through the notification service, loaded; then the plan.
    m_store = new OrbitraStore(m_notifications, m_preferences.get(), m_clock, this);
    m_store->setOnceWarnings(noteCategoryBudgetWarnings);
    QString rootFile = QStringLiteral("qrc:/qt/qml/Orbitra/Main.qml");
    QVariantMap properties{{QStringLiteral("store"), QVariant::fromValue(m_store)},
                           {QStringLiteral("security"), QVariant::fromValue(m_security)},
                           {QStringLiteral("notifications"), QVariant::fromValue(m_notifications)}};
    bool readable = true;
    try {
        co_await loadStore(*m_store);
    } catch (const PreferenceReadError &error) {
        readable = false;
        // Data that cannot be read at all is not an empty household: say so, touch nothing.
        rootFile = QStringLiteral("qrc:/qt/qml/Orbitra/DataErrorWindow.qml");
        properties = {{QStringLiteral("path"), error.path()}, {QStringLiteral("reason"), error.reason()}};
    }
    if (readable) {
        co_await m_store->syncNotifications();
        // Delivery while closed follows the switch, whatever an earlier version left behind.
        if (m_store->notificationsEnabled())
            co_await m_notifications->setBackgroundDelivery(true);
        // Scans are read for their words while Profile's switch is on.
        DocumentTextIndex &texts = DocumentTextIndex::shared();
        texts.setReadScans(m_store->readScans());
        connect(m_store, &OrbitraStore::changed, &texts, [store = m_store, &texts] { texts.setReadScans(store->readScans()); });
        // What arrived in the inbox folder while Orbitra was closed is offered now.
        DocumentInbox::of(*m_store).start();
    }

    // 8. The root, hidden until the host shows it.
    QQmlComponent component(m_engine, QUrl(rootFile));
    iconFonts.wait();
    if (graphics)
        graphics->wait();
    QObject *root = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    auto *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        diagnostic(QStringLiteral("Orbitra could not create its window: ") + component.errorString().trimmed());
        delete root;
        co_return nullptr;
    }
    window->QObject::setParent(this);
    m_window = window;
    // Tests and tools may have installed dialogs of their own.
    if (!installedFileDialogs()) {
        m_portalDialogs = std::make_unique<PortalFileDialogs>(QDBusConnection::sessionBus());
        m_qtDialogs = std::make_unique<QuickFileDialogs>([this] { return m_window; });
        m_fileDialogs = std::make_unique<FirstAvailableFileDialogs>(m_portalDialogs.get(), m_qtDialogs.get());
        setFileDialogs(m_fileDialogs.get());
    }
    co_return window;
}

bool OrbitraApplication::finishWrites(int milliseconds)
{
    return m_preferences->waitForWrites(milliseconds);
}

}  // namespace orbitra
