/*
 * Keeps one process per data folder with a lock file, and lets a later start reach the first
 * through a local socket. claim() settles ownership first and listens only once it holds the lock;
 * connections then pass to answer(), which emits activationRequested(). activateOther() is the
 * client's half of that exchange. Both sides derive the same path from the absolute folder through
 * socketPath(), so nothing else has to be shared.
 */
#include "platform/singleinstance.h"

#include "core/diagnostics.h"
#include "platform/atomicfile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace orbitra {

namespace {
// The newline is part of each message: both sides wait for a whole line and compare it with its
// ending.
constexpr char request[] = "activate\n";
constexpr char reply[] = "ok\n";
}  // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_folder(QFileInfo(dataFolder).absoluteFilePath())
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString &dataFolder)
{
    // Socket paths are short (108 bytes), so the folder is named by its hash.
    const QByteArray folder = QFileInfo(dataFolder).absoluteFilePath().toUtf8();
    // 24 hex digits keep 96 bits of the digest, so the name adds 40 bytes to the runtime folder's
    // path, slash included.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/orbitra-") + hash + QStringLiteral(".socket");
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!makePrivateFolder(m_folder))
        return Claim::Unguarded;
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/orbitra.lock"));
    // A lock is never stale by age; a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const QLockFile::LockError error = m_lock->error();
        // m_lock stays set though not held, so that otherProcess() can read the holder's pid
        // through it.
        if (error == QLockFile::LockFailedError)
            return Claim::Taken;
        diagnostic(QStringLiteral("Orbitra could not lock its data folder %1 (error %2); it runs unguarded")
                           .arg(QDir::toNativeSeparators(m_folder))
                           .arg(int(error)));
        m_lock.reset();
        return Claim::Unguarded;
    }
    // Holding the lock, any socket left at the path is a dead process's.
    const QString path = socketPath(m_folder);
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path)) {
        diagnostic(QStringLiteral("Orbitra could not listen for a second start: ") + m_server.errorString());
        // The lock alone guards the folder; without the socket only activation by a later start is
        // lost.
        return Claim::Ours;
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            answer(socket);
    });
    return Claim::Ours;
}

void SingleInstance::answer(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto read = [this, socket] {
        // Part of a line stays buffered until the next readyRead.
        if (!socket->canReadLine())
            return;
        if (socket->readLine(64) == request) {
            // Answered before the signal, so that slots showing the window don't use up the
            // caller's time.
            socket->write(reply);
            socket->flush();
            emit activationRequested();
        }
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    read();  // the request may have arrived with the connection
}

qint64 SingleInstance::otherProcess() const
{
    qint64 pid = 0;
    if (m_lock)
        m_lock->getLockInfo(&pid, nullptr, nullptr);
    return pid;
}

bool SingleInstance::activateOther(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    const QString path = socketPath(m_folder);
    // The first may still be starting, before it listens.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        // The time left may have reached 0 since the loop's check; each wait gets at least 1 ms.
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(request);
            socket.flush();
            while (!socket.canReadLine() && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            }
            // Once connected there is no second try: a missing or different reply answers false.
            return socket.canReadLine() && socket.readLine(64) == reply;
        }
        QThread::msleep(50);
    }
    return false;
}

}  // namespace orbitra
