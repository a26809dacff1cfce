#include "fakes/qmltestsetup.h"

#include "core/clock.h"
#include "core/store.h"
#include "core/theme.h"
#include "fakes/fakepreferencestore.h"
#include "fakes/testsupport.h"
#include "notifications/notificationservice.h"
#include "security/securityservice.h"

#include <QCoroTask>
#include <QQmlContext>
#include <QQuickStyle>

namespace orbitra::test {

void QmlTestSetup::applicationAvailable()
{
    initTestSupport();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Theme::installFonts();
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto *clock = new ManualClock(DateTime(QDate(2025, 3, 5), 12));
    setAppClock(clock);
    auto *prefs = new FakePreferenceStore;
    auto *notifications = new OrbitraNotificationService(engine);
    auto *security = new OrbitraSecurityService(nullptr, nullptr, nullptr, engine);
    auto *store = new OrbitraStore(notifications, security, prefs, clock, engine);
    QCoro::waitFor(store->load());
    engine->rootContext()->setContextProperty(QStringLiteral("testStore"), store);
}

}  // namespace orbitra::test
