#include "fakes/qmltestsetup.h"

#include "core/clock.h"
#include "core/fieldlogic.h"
#include "core/store.h"
#include "core/theme.h"
#include "fakes/fakepreferencestore.h"
#include "documents/documentvalue.h"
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
    engine->rootContext()->setContextProperty(QStringLiteral("testDocuments"), new QmlTestDocuments(store, engine));
}

QVariant QmlTestDocuments::put(const QString &id, const QVariantMap &members)
{
    OrbitraDocument document;
    document.id = id;
    document.path = QStringLiteral("/vault/") + id + QStringLiteral(".pdf");
    document.addedAt = m_store->clock().now();
    document.managed = true;
    document.name = members.value(QStringLiteral("name")).toString();
    document.category = members.value(QStringLiteral("category"), QStringLiteral("General")).toString();
    document.notes = members.value(QStringLiteral("notes")).toString();
    document.tags = members.value(QStringLiteral("tags")).toStringList();
    document.favorite = members.value(QStringLiteral("favorite")).toBool();
    const DateTime expiry = FieldLogic::toDateTime(members.value(QStringLiteral("expiry")));
    if (!expiry.isNull())
        document.expiryDate = expiry;
    if (members.contains(QStringLiteral("warningDays"))) {
        document.warningDays.clear();
        for (const QVariant &day : members.value(QStringLiteral("warningDays")).toList())
            document.warningDays.append(day.toInt());
    }
    QCoro::waitFor(m_store->updateDocument(document));
    return documentValue(document);
}

QVariantMap QmlTestDocuments::stored(const QString &id) const
{
    for (const OrbitraDocument &document : m_store->documents()) {
        if (document.id != id)
            continue;
        QVariantList days;
        for (int day : document.warningDays)
            days.append(day);
        return {{QStringLiteral("name"), document.name},
                {QStringLiteral("category"), document.category},
                {QStringLiteral("notes"), document.notes},
                {QStringLiteral("tags"), QStringList(document.tags)},
                {QStringLiteral("favorite"), document.favorite},
                {QStringLiteral("warningDays"), days},
                {QStringLiteral("expiry"), document.expiryDate ? QVariant(document.expiryDate->toQDateTime()) : QVariant()},
                {QStringLiteral("path"), document.path},
                {QStringLiteral("managed"), document.managed}};
    }
    return {};
}

}  // namespace orbitra::test
