// The program's own host, run over a start-up made to fail; tst_host runs it.
//
//   hostprobe missing-root          the engine is sent to a root file that does not exist
//   hostprobe failing-preferences   loading needs a preference write, and every write fails

#include "core/store.h"
#include "fakes/fakepreferencestore.h"
#include "host.h"

#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>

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
    std::fprintf(stderr, "usage: hostprobe missing-root | failing-preferences\n");
    return 2;
}
