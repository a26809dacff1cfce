#include "fakes/testsupport.h"

#include "core/appinit.h"
#include "platform/preferencestore.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace orbitra::test {

void initTestSupport()
{
    orbitra::initLibrary();
    QStandardPaths::setTestModeEnabled(true);
    // A home of this process's own: test programs run side by side, and the files kept under
    // the home (the preferences, the document text index) must not be shared between them.
    static QTemporaryDir home;
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
}

QString writeErrorOf(QCoro::Task<> task)
{
    // Passed as a parameter, the task lives in the coroutine's own frame while it is awaited.
    return QCoro::waitFor([](QCoro::Task<> running) -> QCoro::Task<QString> {
        try {
            co_await running;
        } catch (const PreferenceWriteError &e) {
            co_return QString::fromUtf8(e.what());
        } catch (const std::exception &e) {
            // The prefix keeps a wrong exception type from matching an expected message.
            co_return QStringLiteral("not a PreferenceWriteError: ") + QString::fromUtf8(e.what());
        }
        co_return QString();
    }(std::move(task)));
}

std::optional<PreferenceReadError> readErrorOf(QCoro::Task<> task)
{
    return QCoro::waitFor([](QCoro::Task<> running) -> QCoro::Task<std::optional<PreferenceReadError>> {
        try {
            co_await running;
        } catch (const PreferenceReadError &e) {
            co_return e;
        }
        co_return std::nullopt;
    }(std::move(task)));
}

}  // namespace orbitra::test
