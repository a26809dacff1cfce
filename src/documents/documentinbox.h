#pragma once

#include <QCoroTask>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace orbitra {

class OrbitraStore;

namespace prefkeys {
// This device's inbox folder: a preference of the computer, never in a backup.
inline constexpr char inboxFolder[] = "orbitra_inbox_folder";
}  // namespace prefkeys

// A file the inbox offers: a regular file directly in the folder that has stopped changing.
// One that cannot be added says why (reason) instead of vanishing.
struct InboxFile {
    QString name;
    qint64 size = 0;
    qint64 modified = 0;  // nanoseconds since the epoch
    QString reason;       // empty when it can be added

    friend bool operator==(const InboxFile &, const InboxFile &) = default;
};

// An optional folder of this device (a downloads or scans folder) whose new files are offered
// for the vault. A file is offered once its size and time have stayed the same for the
// stability window; hidden files and anything but a regular file are ignored. Accepted files
// are copied into the vault in one change, and an inbox file is removed only once its vault
// copy is on disk and its record saved; one that changed meanwhile stays and is offered again.
class DocumentInbox : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each store has its inbox: DocumentInbox::of(store)")
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    // The folder's path, or "Not set".
    Q_PROPERTY(QString folderText READ folderText NOTIFY folderChanged)
    Q_PROPERTY(int addableCount READ addableCount NOTIFY offeredChanged)
    // "3 new files in your inbox"; empty when nothing is offered.
    Q_PROPERTY(QString offerText READ offerText NOTIFY offeredChanged)
    // For the review: {name, category, size, reason, addable} per offered file.
    Q_PROPERTY(QVariantList files READ files NOTIFY offeredChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static DocumentInbox &of(OrbitraStore &store);

    QString folder() const { return m_folder; }
    QString folderText() const;
    int addableCount() const;
    QString offerText() const;
    QVariantList files() const;
    bool busy() const { return m_busy; }
    QList<InboxFile> offered() const { return m_offered; }

    // Reads the folder from the preferences and starts watching it (at start-up).
    void start();
    // Stores the folder (empty: none) and watches it; throws PreferenceWriteError.
    QCoro::Task<> setFolder(QString folder);
    // Looks at the folder again: what stopped changing is offered.
    Q_INVOKABLE void scan();

    // The review's "Add": these offered files go into the vault; the other addable ones are
    // left out (not offered again until they change). Answers one line per file that stayed.
    QCoro::Task<QStringList> addFiles(QStringList names);

    // From the screens; outcomes come as message().
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void clearFolder();
    Q_INVOKABLE void add(const QStringList &names);

    // How long a file must stay unchanged, and the time it is measured in (milliseconds).
    void setStabilityWindow(qint64 milliseconds) { m_window = milliseconds; }
    void setTimeSource(std::function<qint64()> now) { m_now = std::move(now); }

    static constexpr qint64 largestFile = qint64(2) * 1024 * 1024 * 1024;

signals:
    void folderChanged();
    void offeredChanged();
    void busyChanged();
    void message(const QString &text);

private:
    explicit DocumentInbox(OrbitraStore &store);
    void watch();
    QCoro::Task<> runChoose();
    QCoro::Task<> runSet(QString folder);
    QCoro::Task<> runAdd(QStringList names);

    struct Seen {
        qint64 size = 0;
        qint64 modified = 0;
        qint64 since = 0;
    };

    OrbitraStore &m_store;
    QString m_folder;
    QFileSystemWatcher m_watcher;
    QTimer m_recheck;
    QHash<QString, Seen> m_seen;
    // Left out or taken in this run, by name, size and time: not offered again unless it changes.
    QSet<QString> m_settled;
    QList<InboxFile> m_offered;
    qint64 m_window = 2000;
    std::function<qint64()> m_now;
    bool m_busy = false;
};

}  // namespace orbitra
