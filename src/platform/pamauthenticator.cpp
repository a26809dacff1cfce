/*
 * Checks the current user's password through PAM without blocking the calling thread. A request
 * goes out to the prompt, the coroutine waits for the answer, and a given password is handed to a
 * separate thread that runs the blocking PAM calls. The outcome comes back through a promise and
 * future, with a time limit on the wait. A refusal ends as false, while a failure of PAM itself or
 * a timeout is thrown.
 */
#include "platform/pamauthenticator.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace orbitra {

namespace {

QString currentUser()
{
    // The record belongs to the C library and a later lookup may overwrite it, so the name is
    // copied out at once.
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// What the conversation gives PAM; wiped once PAM is done with it.
struct Secret {
    std::string password;
    // Unlike a plain memset, explicit_bzero is not optimised away just before the memory is freed.
    ~Secret() { explicit_bzero(password.data(), password.size()); }
};

// Answers PAM's prompts: the password for a hidden prompt, nothing for messages. A prompt
// that shows what is typed gets no answer (only a user name would fit, and PAM has it).
int converse(int count, const pam_message **messages, pam_response **responses, void *data)
{
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    // PAM releases the array and each answer with free, hence calloc and strdup. The zeroed slots
    // also leave a null answer for plain messages.
    auto *replies = static_cast<pam_response *>(calloc(size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    const auto *secret = static_cast<const Secret *>(data);
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF) {
            replies[i].resp = strdup(secret->password.c_str());
            if (!replies[i].resp) {
                // On failure PAM does not take over the replies, so the answers made so far are
                // freed here; slots without one are null, which free accepts.
                for (int j = 0; j < i; ++j)
                    free(replies[j].resp);
                free(replies);
                return PAM_BUF_ERR;
            }
        } else if (messages[i]->msg_style == PAM_PROMPT_ECHO_ON) {
            for (int j = 0; j < i; ++j)
                free(replies[j].resp);
            free(replies);
            return PAM_CONV_ERR;
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

// 1: accepted, 0: refused, -1: PAM itself failed (the text says how).
std::pair<int, std::string> runPam(const std::string &service, const std::string &user, std::shared_ptr<Secret> secret)
{
    pam_conv conversation{converse, secret.get()};
    pam_handle_t *handle = nullptr;
    int status = pam_start(service.c_str(), user.c_str(), &conversation, &handle);
    if (status != PAM_SUCCESS)
        return {-1, std::string("pam_start failed: ") + pam_strerror(handle, status)};
    status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    // A right password is not enough: the account must also be usable now, so an expired one ends
    // as a refusal. The later status replaces the first, and the switch judges whichever step came
    // last.
    if (status == PAM_SUCCESS)
        status = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
    std::pair<int, std::string> result{0, {}};
    switch (status) {
    case PAM_SUCCESS:
        result = {1, {}};
        break;
    // These statuses concern the user or the account and count as a refusal; any status not listed
    // becomes -1, which check() throws.
    case PAM_AUTH_ERR:
    case PAM_USER_UNKNOWN:
    case PAM_MAXTRIES:
    case PAM_CRED_INSUFFICIENT:
    case PAM_ACCT_EXPIRED:
    case PAM_NEW_AUTHTOK_REQD:
    case PAM_PERM_DENIED:
        result = {0, pam_strerror(handle, status)};
        break;
    default:
        result = {-1, pam_strerror(handle, status)};
    }
    pam_end(handle, status);
    return result;
}

}  // namespace

PamAuthenticator::PamAuthenticator(DevicePasswordPrompt *prompt, QString service, QStringList configDirs,
                                   std::chrono::milliseconds timeout)
    : m_prompt(prompt),
      m_service(std::move(service)),
      m_configDirs(configDirs.isEmpty() ? QStringList{QStringLiteral("/etc/pam.d"), QStringLiteral("/usr/lib/pam.d")}
                                        : std::move(configDirs)),
      m_timeout(timeout)
{
}

QCoro::Task<bool> PamAuthenticator::isAvailable()
{
    if (currentUser().isEmpty())
        co_return false;
    // Only the presence of a service file in one of the folders is tested; its content is not
    // read.
    for (const QString &dir : m_configDirs) {
        if (QFileInfo(dir + QLatin1Char('/') + m_service).isFile())
            co_return true;
    }
    co_return false;
}

QCoro::Task<bool> PamAuthenticator::authenticate(QString reason)
{
    if (!m_prompt)
        co_return false;
    // The wait is set up before the request is emitted, so a prompt that answers during the emit
    // is not missed.
    auto answered = qCoro(m_prompt, &DevicePasswordPrompt::finished);
    emit m_prompt->asked(reason);
    const auto [given, password] = co_await std::move(answered);
    if (!given)
        co_return false;
    const bool accepted = co_await check(password);
    co_return accepted;
}

QCoro::Task<bool> PamAuthenticator::check(QString password)
{
    const std::string user = currentUser().toStdString();
    if (user.empty())
        throw DeviceAuthenticationError("the current user has no name");
    auto secret = std::make_shared<Secret>();
    secret->password = password.toStdString();
    auto promise = std::make_shared<QPromise<std::pair<int, std::string>>>();
    QFuture<std::pair<int, std::string>> future = promise->future();
    promise->start();
    // A thread of its own, left behind if PAM never returns, rather than one of the shared
    // pool's few.
    std::thread([promise, service = m_service.toStdString(), user, secret] {
        // The thread works on its own copies and shared pointers and uses nothing of the
        // authenticator, so it can still finish after the wait has timed out.
        promise->addResult(runPam(service, user, secret));
        promise->finish();
    }).detach();
    QFutureWatcher<std::pair<int, std::string>> watcher;
    // Connected before the future is set, so that even a result that is ready at once is noticed.
    auto finished = qCoro(&watcher, &QFutureWatcherBase::finished, m_timeout);
    watcher.setFuture(future);
    const auto signalled = co_await std::move(finished);
    // The result may arrive just as the time limit strikes, so the future is asked as well before
    // giving up.
    const bool done = signalled.has_value() || future.isFinished();
    if (!done)
        throw DeviceAuthenticationError(QStringLiteral("PAM did not answer within %1 s").arg(m_timeout.count() / 1000.0).toStdString());
    const auto [accepted, why] = future.result();
    if (accepted < 0)
        throw DeviceAuthenticationError(why);
    co_return accepted == 1;
}

}  // namespace orbitra
