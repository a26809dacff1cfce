/*
 * Runs QtKeychain's signal-driven jobs as coroutines. Reading, writing and removing follow one
 * path: create a job, give it the key, let a shared helper start it and wait a bounded time, then
 * turn the error code into a result or a SecureStoreError. Nothing is kept between calls but the
 * service name and the timeout.
 */
#include "platform/keychainsecurestore.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace orbitra {

namespace {

// Starts the job and waits for it at most `timeout`. Answers the job's error, or throws when
// it did not finish in time. The job deletes itself once finished, also after a timeout.
QCoro::Task<QKeychain::Error> run(QKeychain::Job *job, QString what, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(true);
    // Without a usable keychain the job must fail, not fall back to storing the secret in plain
    // text.
    job->setInsecureFallback(false);
    // Set up before start(), so that a job finishing at once is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished, timeout);
    job->start();
    const auto done = co_await std::move(finished);
    // The job may still be running, so a write given up here can land later.
    if (!done)
        throw SecureStoreError(QStringLiteral("%1 did not finish within %2 ms").arg(what).arg(timeout.count()).toStdString());
    co_return job->error();
}

// Needs the job alive: call it right after run() returns, before any other wait, as a finished job
// deletes itself.
[[noreturn]] void fail(QKeychain::Job *job, const QString &what)
{
    throw SecureStoreError((what + QStringLiteral(": ") + job->errorString()).toStdString());
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const QString what = QStringLiteral("reading ") + key;
    const QKeychain::Error error = co_await run(job, what, m_timeout);
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        fail(job, what);
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const QString what = QStringLiteral("writing ") + key;
    const QKeychain::Error error = co_await run(job, what, m_timeout);
    if (error != QKeychain::NoError)
        fail(job, what);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const QString what = QStringLiteral("removing ") + key;
    const QKeychain::Error error = co_await run(job, what, m_timeout);
    // An entry that is already gone is what the caller wanted, so it counts as success.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        fail(job, what);
}

}  // namespace orbitra
