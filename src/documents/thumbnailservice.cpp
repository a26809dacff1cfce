/*
 * Answers each request for a file's thumbnail from a disk cache where it can, and passes the rest
 * to a small pool of child processes. A miss goes from request() into a queue, dispatch() writes
 * it to a free worker's stdin, and the worker's reply or its end leads to finish(), which tells
 * those waiting and dispatches again. The cache key ties these steps together: it names the file
 * on disk and the list of callbacks. The service's state has no lock, so it belongs to the
 * service's own thread; the image provider at the end reaches it through queued calls.
 */
#include "documents/thumbnailservice.h"

#include "platform/atomicfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

namespace orbitra {

namespace {

// The cache's name for one state of one file: a new size or time is a new thumbnail.
QString keyOf(const QString &source)
{
    struct stat st {};
    // An empty key means there is nothing to draw from: the path is missing, or is a folder, pipe
    // or device.
    if (::stat(QFile::encodeName(source).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // A path cannot contain a zero byte, so "/a1" of size 2 and "/a" of size 12 give different
    // identities.
    const QByteArray identity = QFile::encodeName(source) + '\0' + QByteArray::number(qint64(st.st_size)) + '\0'
                                + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
                                + QByteArray::number(qint64(st.st_mtim.tv_nsec));
    return QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex());
}

// A file that has no thumbnail is remembered as such, so it is not drawn again and again.
QString noneMarker(const QString &target)
{
    // The marker's existence is the whole message. It carries the key, so a changed file gets a
    // new name and another try.
    return target + QStringLiteral(".none");
}

}  // namespace

ThumbnailService::ThumbnailService(QString program, QStringList arguments, QString cacheFolder, int workers,
                                   std::chrono::milliseconds limit, QObject *parent)
    : QObject(parent),
      m_program(std::move(program)),
      m_arguments(std::move(arguments)),
      m_cacheFolder(std::move(cacheFolder)),
      m_limit(limit)
{
    // At least one worker, even for a count of 0 or less. Each is held by pointer because start()
    // keeps its raw address in signal handlers.
    for (int i = 0; i < std::max(1, workers); ++i)
        m_workers.append(std::make_shared<Worker>());
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(std::chrono::seconds(30));
    connect(m_idle, &QTimer::timeout, this, [this] {
        for (const std::shared_ptr<Worker> &worker : std::as_const(m_workers)) {
            // The end of its input ends it; a worker drawing meanwhile finishes first.
            if (worker->process && !worker->job) {
                // From here until the process has ended, dispatch() passes this worker over, since
                // its input can take no more lines.
                worker->closing = true;
                worker->process->closeWriteChannel();
            }
        }
    });
}

ThumbnailService::~ThumbnailService()
{
    for (const std::shared_ptr<Worker> &worker : std::as_const(m_workers)) {
        if (worker->process) {
            // Disconnected before the kill, or the end of the process would run finish() and
            // callbacks on a service being destroyed.
            worker->process->disconnect(this);
            worker->process->kill();
            worker->process->waitForFinished(1000);
        }
    }
}

QString ThumbnailService::defaultCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/orbitra/thumbnails");
}

void ThumbnailService::request(const QString &source, std::function<void(const QString &)> done)
{
    const QString key = keyOf(source);
    const QString target = m_cacheFolder + QLatin1Char('/') + key + QStringLiteral(".thumbnail");
    QString answer;
    // Without a key the target's name means nothing, so the answer is settled here as an empty
    // text.
    bool known = key.isEmpty();
    if (!known && QFileInfo::exists(target)) {
        answer = target;
        known = true;
    } else if (!known && QFileInfo::exists(noneMarker(target))) {
        known = true;
    }
    if (known) {
        QTimer::singleShot(0, this, [done = std::move(done), answer] { done(answer); });
        return;
    }
    // Requests for one key share one job: the first queues it, a second or third only joins the
    // list. The entry stays until answer() takes it, so this also holds while a worker is drawing.
    auto &waiting = m_waiting[key];
    waiting.append(std::move(done));
    if (waiting.size() > 1)
        return;  // already asked for
    m_queue.append({source, key, target});
    dispatch();
}

void ThumbnailService::dispatch()
{
    // Each dispatch restarts the idle countdown, and finish() dispatches too, so the workers are
    // let go only after 30 seconds without either.
    m_idle->start();
    for (const std::shared_ptr<Worker> &worker : std::as_const(m_workers)) {
        if (m_queue.isEmpty())
            return;
        // If no worker is free the queue simply stays; finish() or the end of a process dispatches
        // again.
        if (worker->job || worker->closing)
            continue;
        // Folders made (again) owner-only, whoever removed them since.
        QString why;
        if (!makePrivateFolder(QFileInfo(m_cacheFolder).absolutePath(), &why) || !makePrivateFolder(m_cacheFolder, &why)) {
            // The queue is emptied before anyone is told, because a callback may call request()
            // and so add to it. No marker is written: the failure is the folder's, not the file's.
            const QList<Job> jobs = std::exchange(m_queue, {});
            for (const Job &job : jobs)
                answer(job.key, {});
            return;
        }
        if (!worker->process)
            start(*worker);
        worker->job = m_queue.takeFirst();
        worker->answer.clear();
        // Encoding turns a space or line break within a path into %20 or %0A, so the only ones
        // left are the separators: "/a b" is sent as "%2Fa%20b".
        const QByteArray line = QFile::encodeName(worker->job->source).toPercentEncoding() + ' '
                                + QFile::encodeName(worker->job->target).toPercentEncoding() + '\n';
        worker->process->write(line);
        worker->timer->start(m_limit);
    }
}

void ThumbnailService::start(Worker &worker)
{
    worker.process = new QProcess(this);
    worker.timer = new QTimer(this);
    worker.timer->setSingleShot(true);
    // The worker's errors go to this program's stderr, which leaves its stdout for answers alone.
    worker.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Worker *self = &worker;
    connect(worker.process, &QProcess::readyReadStandardOutput, this, [this, self] {
        // A reply may come in pieces, "o" and then "k\n", so it is gathered until the line is
        // whole.
        self->answer += self->process->readAllStandardOutput();
        if (const qsizetype end = self->answer.indexOf('\n'); end >= 0 && self->job)
            finish(*self, self->answer.left(end) == "ok");
    });
    // A crash, or killed at its limit: this file has no thumbnail, and the next starts afresh.
    const auto ended = [this, self] {
        // Both pointers are cleared before finish() can dispatch, which then starts a new process
        // for this worker. Deletion is deferred because this runs within the process's own signal.
        QProcess *process = std::exchange(self->process, nullptr);
        QTimer *timer = std::exchange(self->timer, nullptr);
        if (process)
            process->deleteLater();
        if (timer)
            timer->deleteLater();
        self->closing = false;
        // With no job this was an idle worker closing; requests that came meanwhile may have found
        // no other, so they are dispatched now.
        if (self->job)
            finish(*self, false);
        else if (!m_queue.isEmpty())
            dispatch();
    };
    connect(worker.process, &QProcess::finished, this, ended);
    // A process that failed to start never emits finished(); after a crash that signal still
    // comes, so only this error is handled here.
    connect(worker.process, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    connect(worker.timer, &QTimer::timeout, this, [self] {
        if (self->process)
            self->process->kill();
    });
    worker.process->start(m_program, m_arguments);
}

// Needs worker.job to be set. The job is taken out first, so the worker counts as free when the
// callbacks run.
void ThumbnailService::finish(Worker &worker, bool made)
{
    const Job job = *std::exchange(worker.job, std::nullopt);
    // The timer is already gone when the process has ended.
    if (worker.timer)
        worker.timer->stop();
    worker.answer.clear();
    if (!made)
        writeFileAtomically(noneMarker(job.target), {});
    answer(job.key, made ? job.target : QString());
    dispatch();
}

void ThumbnailService::answer(const QString &key, const QString &path)
{
    // Taken out before the calls, so a callback that asks for the same key again starts a new list
    // instead of changing this one.
    const QList<std::function<void(const QString &)>> waiting = m_waiting.take(key);
    for (const auto &done : waiting)
        done(path);
}

// --- the image provider ---

namespace {

// What the service answered, shared with the provider's thread; the response may be gone first.
struct Answer {
    QMutex mutex;
    class ThumbnailResponse *response = nullptr;
};

class ThumbnailResponse final : public QQuickImageResponse {
public:
    explicit ThumbnailResponse(std::shared_ptr<Answer> shared) : m_shared(std::move(shared))
    {
        m_shared->response = this;
    }

    ~ThumbnailResponse() override
    {
        // Waits for an answer being delivered on the service's thread, then makes later ones find
        // no response.
        QMutexLocker lock(&m_shared->mutex);
        m_shared->response = nullptr;
    }

    void answered(const QString &path)
    {
        // The path is set before the signal, since the texture and the error text are read after
        // it.
        m_path = path;
        emit finished();
    }

    QQuickTextureFactory *textureFactory() const override
    {
        // Decoded here, on the image loader's thread.
        const QImage image = m_path.isEmpty() ? QImage() : QImage(m_path);
        return image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(image);
    }

    // A text that is not empty makes the image load count as failed.
    QString errorString() const override { return m_path.isEmpty() ? QStringLiteral("no thumbnail") : QString(); }

private:
    std::shared_ptr<Answer> m_shared;
    QString m_path;
};

}  // namespace

ThumbnailImageProvider::ThumbnailImageProvider(ThumbnailService *service) : m_service(service) {}

QQuickImageResponse *ThumbnailImageProvider::requestImageResponse(const QString &id, const QSize &)
{
    auto shared = std::make_shared<Answer>();
    auto *response = new ThumbnailResponse(shared);
    const QString source = QUrl::fromPercentEncoding(id.toUtf8());
    // The lock is held during answered(), so the response cannot be destroyed halfway through it.
    const auto reply = [shared](const QString &path) {
        QMutexLocker lock(&shared->mutex);
        if (shared->response)
            shared->response->answered(path);
    };
    QPointer<ThumbnailService> service = m_service;
    if (!service) {
        // Queued, so that the caller has the response in hand before it finishes.
        QMetaObject::invokeMethod(response, [reply] { reply({}); }, Qt::QueuedConnection);
        return response;
    }
    // Moves the request to the service's thread, the only one that touches the queue and the
    // workers.
    QMetaObject::invokeMethod(service, [service, source, reply] {
        if (service)
            service->request(source, reply);
    }, Qt::QueuedConnection);
    return response;
}

}  // namespace orbitra
