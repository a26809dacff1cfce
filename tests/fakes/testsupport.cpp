#include "fakes/testsupport.h"

#include "core/appinit.h"
#include "platform/preferencestore.h"

#include <QStandardPaths>

namespace orbitra::test {

void initTestSupport()
{
    orbitra::initLibrary();
    QStandardPaths::setTestModeEnabled(true);
}

QString writeErrorOf(QCoro::Task<> task)
{
    return QCoro::waitFor([](QCoro::Task<> running) -> QCoro::Task<QString> {
        try {
            co_await running;
        } catch (const PreferenceWriteError &e) {
            co_return QString::fromUtf8(e.what());
        } catch (const std::exception &e) {
            co_return QStringLiteral("not a PreferenceWriteError: ") + QString::fromUtf8(e.what());
        }
        co_return QString();
    }(std::move(task)));
}

}  // namespace orbitra::test
