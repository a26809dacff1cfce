#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace orbitra {

// One Orbitra per data folder: two processes saving the same file would each write their
// whole state over the other's. The first takes a lock file in the folder and listens on a
// local socket named after it; a later one finds the lock taken and asks the first, through
// the socket, to show its window.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim { Ours, Taken, Unguarded };
    // Ours: this process has the folder. Taken: another live process has it. Unguarded: no
    // lock can be made there (a read-only folder), so nothing is guarded; saving will say why.
    Claim claim();
    // Asks the process that has the folder to show its window; answers whether it said yes.
    bool activateOther(int milliseconds);
    qint64 otherProcess() const;

    // Where the socket lives; the same for every process of this user and folder.
    static QString socketPath(const QString &dataFolder);

signals:
    void activationRequested();

private:
    void answer(QLocalSocket *socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

}  // namespace orbitra
