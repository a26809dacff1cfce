#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QProcess;
class QTimer;

namespace orbitra {

// Thumbnails of documents' files, drawn by worker processes (the program's `--thumbnail-worker`
// mode) and kept in a cache folder of their own, never in the vault or a backup. A separate
// process, not a thread: a malformed PDF that crashes or hangs the PDF library takes only the
// worker with it, and a hung one can be killed at its time limit, which a thread cannot.
// Workers are kept between files, at most one per core, so a long list costs no start-up per
// file.
class ThumbnailService : public QObject {
    Q_OBJECT

public:
    ThumbnailService(QString program, QStringList arguments, QString cacheFolder, int workers,
                     std::chrono::milliseconds limit = std::chrono::seconds(10), QObject *parent = nullptr);
    ~ThumbnailService() override;

    // $XDG_CACHE_HOME/orbitra/thumbnails.
    static QString defaultCacheFolder();

    // Answers the cached thumbnail's path, or an empty text when the file has none (neither a
    // PDF nor a picture, unreadable, malformed, or too slow to draw). Answered from the event
    // loop, never within the call. A file's answer is kept, under its path, size and
    // modification time, until any of them changes or the cache is deleted.
    void request(const QString &source, std::function<void(const QString &)> done);

private:
    struct Job {
        QString source;
        QString key;
        QString target;
    };
    struct Worker {
        QProcess *process = nullptr;
        QTimer *timer = nullptr;
        std::optional<Job> job;
        QByteArray answer;
        bool closing = false;  // told to end for want of work; started again after
    };

    void dispatch();
    void start(Worker &worker);
    void finish(Worker &worker, bool made);
    void answer(const QString &key, const QString &path);

    QString m_program;
    QStringList m_arguments;
    QString m_cacheFolder;
    std::chrono::milliseconds m_limit;
    QList<std::shared_ptr<Worker>> m_workers;
    // Idle workers end after a while: each holds the PDF library's memory (about 35 MB).
    QTimer *m_idle = nullptr;
    QList<Job> m_queue;
    QHash<QString, QList<std::function<void(const QString &)>>> m_waiting;  // by key
};

// Serves image://orbitrathumbnail/<percent-encoded path> to QML from the service; a file
// without a thumbnail is an error, so that the tile shows its icon.
class ThumbnailImageProvider final : public QQuickAsyncImageProvider {
public:
    explicit ThumbnailImageProvider(ThumbnailService *service);
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    QPointer<ThumbnailService> m_service;
};

}  // namespace orbitra
