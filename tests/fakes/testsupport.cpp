/*
 * Sets up the library for tests and turns a task's exception into a plain return value. Both
 * helpers wrap the task in a coroutine that catches inside, so waitFor() gets one that ends
 * normally.
 */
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
