/*
 * Turns what the user does on the profile page into coroutines over the store, backup,
 * notification and reset code, and reports their outcome as signals. Exporting, choosing and
 * restoring a backup pass through startBusy(), which lets one such job run at a time; the
 * switches, the test notification and the resets run beside it. Restoring takes two steps: the
 * choice ends in restoreChosen with a question to confirm, and restore() then does the work. The
 * flows hold the page, store and services through QPointer and look again after a wait, since each
 * may be destroyed meanwhile. Messages travel back through the Show callback, progress through
 * progressSink().
 */
#include "profile/profilepagemodel.h"

#include "core/background.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/platformwords.h"
#include "core/store.h"
#include "notifications/notificationservice.h"
#include "platform/filedialogs.h"
#include "platform/preferencestore.h"
#include "platform/regularfile.h"
#include "profile/backupoperations.h"
#include "profile/resetoperations.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFile>
#include <QQuickWindow>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <exception>

namespace orbitra {

namespace {

using Show = std::function<void(const QString &)>;

const QString backupFailed = QStringLiteral("Could not create backup: ");
const QString restoreFailed = QStringLiteral("Could not restore backup: ");

// The fallback keeps a blank what() from ending the user's message at the colon of "Could not
// restore backup: ".
QString describe(const std::exception &error)
{
    if (const auto *write = dynamic_cast<const PreferenceWriteError *>(&error))
        return write->reason();
    const QString text = QString::fromUtf8(error.what());
    return text.isEmpty() ? QStringLiteral("an unknown error") : text;
}

// The parameters are taken by value because the coroutine outlives its caller's arguments: its
// frame keeps the copies while the dialog is open and the archive is written.
QCoro::Task<> exportBackupFlow(QPointer<QQuickItem> page, QPointer<OrbitraStore> store, Show show,
                               std::function<void(double)> progress)
{
    QString failure;
    int files = 0;
    try {
        const QString name = backupFileName(store->clock().now());
        // Held in a local before co_await, like the other tasks here: GCC 12 destroys a temporary
        // inside co_await twice.
        QCoro::Task<std::optional<QString>> asking =
            fileDialogs()->chooseSaveLocation(QStringLiteral("Save portable Orbitra backup"), name);
        const std::optional<QString> path = co_await std::move(asking);
        // With no path chosen, or the store gone while the dialog was open, the flow ends without
        // a message, as nothing was written.
        if (!path || !store)
            co_return;
        // Reported only once a path is known, so the time spent in the dialog does not show as a
        // job standing at 0.
        progress(0);
        QCoro::Task<int> writing = Backups::of(*store).writePortableBackupArchive(*path, progress);
        files = co_await std::move(writing);
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    if (!stillShown(page))
        co_return;
    // A null failure means that nothing was thrown; null is tested rather than empty, so a caught
    // error counts even if its text is blank.
    show(failure.isNull() ? backupSavedMessage(files) : backupFailed + failure);
}

QCoro::Task<> chooseBackupFlow(QPointer<QQuickItem> page, QPointer<ProfilePageModel> model, Show show)
{
    std::optional<ChosenFile> chosen;
    try {
        QCoro::Task<std::optional<ChosenFile>> asking = fileDialogs()->chooseFileToOpen(
            QStringLiteral("Choose an Orbitra backup"), {QStringLiteral("zip"), QStringLiteral("json")});
        chosen = co_await std::move(asking);
    } catch (const std::exception &error) {
        if (stillShown(page))
            show(restoreFailed + describe(error));
        co_return;
    }
    if (!chosen || chosen->path.isEmpty() || !stillShown(page) || !model)
        co_return;
    // The name alone decides, in either case of letters: "Old.ZIP" is an archive, any other ending
    // takes the JSON route. The content is first checked during the restore itself.
    const bool archive = chosen->path.toLower().endsWith(QLatin1String(".zip"));
    // Only asks; nothing has been read or replaced yet. The path and the flag must come back
    // unchanged to restore(), which does not work out the kind again.
    emit model->restoreChosen(
        chosen->path, archive, QStringLiteral("Restore this backup?"),
        archive ? QStringLiteral("This replaces your current Orbitra records and restores managed vault documents "
                                 "from the backup package. Your app-lock PIN is not changed.")
                : QStringLiteral("This is a legacy JSON backup. It restores Orbitra records and preferences, but it "
                                 "cannot contain the original document files. Your app-lock PIN is not changed."));
}

// Carries a worker's result to the UI thread; text counts only when error is empty.
struct TextFile {
    QString text;
    QString error;
};

// Off the UI thread: the whole file as UTF-8 text.
TextFile readTextFile(const QString &path)
{
    // Never a FIFO or a device, whose read would never end.
    QFile file;
    if (const QString refused = openRegularFile(path, file); !refused.isEmpty())
        return {{}, QStringLiteral("%1 cannot be read: %2").arg(path, refused)};
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so without this check a file cut short
    // by a disk error would pass as whole.
    if (file.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString())};
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The type must be QString, not auto: decode() returns a lazy object that converts when it
    // becomes a string, and hasError() would otherwise be asked before a byte was decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {{}, QStringLiteral("The file is not UTF-8 text.")};
    return {std::move(text), {}};
}

QCoro::Task<> restoreFlow(QPointer<QQuickItem> page, QPointer<OrbitraStore> store, QString path, bool archive,
                          Show show, std::function<void(double)> progress)
{
    QString failure;
    try {
        if (archive) {
            progress(0);
            QCoro::Task<> restoring = Backups::of(*store).restorePortableBackupArchive(path, progress);
            co_await std::move(restoring);
        } else {
            QFuture<TextFile> reading = QtConcurrent::run(readTextFile, path);
            const TextFile file = co_await reading;
            // Thrown so that a file that cannot be read takes the same way to the user as a failed
            // restore, through describe() and the common prefix.
            if (!file.error.isEmpty())
                throw std::runtime_error(file.error.toStdString());
            // The store was last used before the read was awaited; if it went meanwhile there is
            // nothing to restore into.
            if (!store)
                co_return;
            QCoro::Task<> restoring = Backups::of(*store).restoreBackupJson(file.text);
            co_await std::move(restoring);
        }
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    if (!stillShown(page))
        co_return;
    if (!failure.isNull()) {
        show(restoreFailed + failure);
        co_return;
    }
    QString message = archive ? QStringLiteral("Orbitra data and vault documents restored.")
                              : QStringLiteral("Legacy Orbitra backup restored.");
    // A JSON restore clears the note and sets none, so the words of an earlier archive restore are
    // not repeated here. After an archive restore that moved one user file aside, the message goes
    // on with "1 file of your own was in the way; ...".
    if (const QString note = store ? Backups::of(*store).restoreNote() : QString(); !note.isEmpty())
        message += u' ' + note;
    show(message);
}

QCoro::Task<> notificationsFlow(QPointer<QQuickItem> page, QPointer<OrbitraStore> store,
                                QPointer<OrbitraNotificationService> notifications, bool enabled, Show show)
{
    QCoro::Task<bool> switching = store->setNotificationsEnabled(enabled);
    // A failed write shows in the save bar; the switch shows the flag in force either way.
    const bool on = co_await std::move(switching);
    // Only a request to switch on that ends switched off is explained, with the service's own
    // reason; switching off needs no words.
    if (enabled && !on && stillShown(page) && store && notifications)
        show(notifications->refusal());
}

QCoro::Task<> testNotificationFlow(QPointer<QQuickItem> page, QPointer<OrbitraNotificationService> notifications,
                                   Show show)
{
    try {
        QCoro::Task<> showing = notifications->showTest();
        co_await std::move(showing);
    } catch (const std::exception &error) {
        diagnostic(QStringLiteral("Orbitra test notification failed: ") + describe(error));
    }
    // Said whether or not the desktop could show it: the notification itself is the answer.
    if (stillShown(page))
        show(QStringLiteral("Test notification sent."));
}

QCoro::Task<> factoryResetFlow(QPointer<QQuickItem> page, QPointer<OrbitraStore> store,
                               QPointer<OrbitraSecurityService> security)
{
    // The confirmation is on its way out: let it go before the whole shell is replaced.
    if (QQuickWindow *window = page ? page->window() : nullptr) {
        // Asks for a repaint so that a frame is swapped even when the scene is idle. The 250 ms
        // limit lets the reset go on when no frame comes, as with a hidden window.
        window->update();
        using namespace std::chrono_literals;
        co_await qCoro(window, &QQuickWindow::frameSwapped, 250ms);
    }
    if (!store)
        co_return;
    QCoro::Task<> resetting = factoryReset(*store, security);
    co_await std::move(resetting);
}

}  // namespace

// The padded fields make names sort by time: five past nine in the morning ends in "_0905.zip".
// Two backups within one minute get the same suggested name.
QString backupFileName(const DateTime &localTime)
{
    return QStringLiteral("Orbitra_backup_") + localTime.toQDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmm"))
           + QStringLiteral(".zip");
}

// Only exactly 1 drops the plural: "1 vault file.", but "0 vault files." and "3 vault files.".
QString backupSavedMessage(int vaultFiles)
{
    return QStringLiteral("Orbitra backup saved with %1 vault file%2.")
        .arg(vaultFiles)
        .arg(vaultFiles == 1 ? QString() : QStringLiteral("s"));
}

ProfilePageModel::ProfilePageModel(QObject *parent) : FileExport(parent)
{
    // The flows never clear these themselves, so their early returns need no tidying up; they rely
    // on this signal.
    connect(this, &FileExport::finished, this, [this] {
        setActivity({});
        setProgress(-1);
    });
}

void ProfilePageModel::setStore(OrbitraStore *store)
{
    if (store == m_store)
        return;
    // Drops only the link to the previous store; before the first store the handle is empty and
    // this does nothing. Without it, changes in the old store would still announce new counts.
    disconnect(m_storeChanged);
    m_store = store;
    if (store)
        m_storeChanged = connect(store, &OrbitraStore::changed, this, &ProfilePageModel::countsChanged);
    emit storeChanged();
    emit countsChanged();
}

// The counts are read from the store at each call, so none is cached here to go stale;
// countsChanged says when to ask again. Without a store they are 0.
int ProfilePageModel::bills() const { return m_store ? int(m_store->bills().size()) : 0; }
int ProfilePageModel::expenses() const { return m_store ? int(m_store->expenses().size()) : 0; }
int ProfilePageModel::incomeSources() const { return m_store ? int(m_store->incomeSources().size()) : 0; }
int ProfilePageModel::savingsGoals() const { return m_store ? int(m_store->savingsGoals().size()) : 0; }
int ProfilePageModel::reminders() const { return m_store ? int(m_store->reminders().size()) : 0; }
int ProfilePageModel::vehicles() const { return m_store ? int(m_store->vehicles().size()) : 0; }
int ProfilePageModel::documents() const { return m_store ? int(m_store->documents().size()) : 0; }

DocumentInbox *ProfilePageModel::inbox() const
{
    return m_store ? &DocumentInbox::of(*m_store) : nullptr;
}

QString ProfilePageModel::versionLine() const
{
    return QStringLiteral("Orbitra • Qt V2.9.1");
}

QString ProfilePageModel::words(const QString &windowsText) const
{
    return platformWords(windowsText);
}

// The callback may outlive both the model and the page: without the model the text is dropped,
// without the page the message goes out with a null source.
ProfilePageModel::Show ProfilePageModel::shower(QQuickItem *page)
{
    const QPointer<ProfilePageModel> self(this);
    const QPointer<QQuickItem> source(page);
    return [self, source](const QString &text) {
        if (self)
            emit self->message(text, source.data());
    };
}

// A worker's progress arrives as calls queued on the UI thread, so one may still be waiting when
// the model is destroyed; the guard then drops it.
std::function<void(double)> ProfilePageModel::progressSink()
{
    const QPointer<ProfilePageModel> self(this);
    return [self](double done) {
        if (self)
            self->setProgress(done);
    };
}

void ProfilePageModel::setProgress(double progress)
{
    // qFuzzyCompare is relative and of no use near 0, so both sides are moved from the range -1 to
    // 1 into 1 to 3. Going from -1 to 0 compares 1 with 2 and counts as a change.
    if (qFuzzyCompare(progress + 2, m_progress + 2))
        return;
    m_progress = progress;
    emit progressChanged();
}

void ProfilePageModel::startBusy(QQuickItem *page, const QString &activity,
                                 std::function<QCoro::Task<>(Show show)> work)
{
    if (!m_store || busy())
        return;
    // Set before start(): should the work end at once, finished clears the text, while the other
    // order would put it back with nothing running.
    setActivity(activity);
    start(page, std::move(work));
}

void ProfilePageModel::setActivity(const QString &activity)
{
    if (activity == m_activity)
        return;
    m_activity = activity;
    emit activityChanged();
}

// Not held back by a running job: a restore keeps a switch flipped during its write unless the
// backup names that setting.
void ProfilePageModel::setDarkMode(bool dark)
{
    if (m_store)
        runInBackground(m_store->setDarkMode(dark), QStringLiteral("dark mode switch"));
}

void ProfilePageModel::setReadScans(bool on)
{
    if (m_store)
        runInBackground(m_store->setReadScans(on), QStringLiteral("scan reading switch"));
}

void ProfilePageModel::setNotificationsEnabled(bool enabled, QQuickItem *page)
{
    if (m_store)
        runInBackground(notificationsFlow(page, m_store, m_notifications, enabled, shower(page)),
                        QStringLiteral("notification switch"));
}

void ProfilePageModel::sendTestNotification(QQuickItem *page)
{
    if (m_notifications)
        runInBackground(testNotificationFlow(page, m_notifications, shower(page)), QStringLiteral("test notification"));
}

void ProfilePageModel::exportBackup(QQuickItem *page)
{
    // The lambda is no coroutine itself. It passes its captures on as by-value parameters, which
    // live in the flow's frame; captures used inside a coroutine lambda would vanish with the
    // lambda.
    startBusy(page, QStringLiteral("Creating backup…"), [this, source = QPointer<QQuickItem>(page)](Show show) {
        return exportBackupFlow(source, m_store, std::move(show), progressSink());
    });
}

void ProfilePageModel::chooseBackupToRestore(QQuickItem *page)
{
    startBusy(page, QStringLiteral("Choosing a backup…"), [this, source = QPointer<QQuickItem>(page)](Show show) {
        return chooseBackupFlow(source, this, std::move(show));
    });
}

void ProfilePageModel::restore(const QString &path, bool archive, QQuickItem *page)
{
    startBusy(page, QStringLiteral("Restoring backup…"),
              [this, path, archive, source = QPointer<QQuickItem>(page)](Show show) {
                  return restoreFlow(source, m_store, path, archive, std::move(show), progressSink());
              });
}

void ProfilePageModel::reset(QQuickItem *)
{
    // Qualified because the member reset() hides the free function of the same name.
    if (m_store)
        runInBackground(orbitra::reset(*m_store), QStringLiteral("reset"));
}

// The page serves only to find the window whose next frame is awaited; without one the reset
// starts straight away.
void ProfilePageModel::factoryReset(QQuickItem *page)
{
    if (m_store)
        runInBackground(factoryResetFlow(page, m_store, m_security), QStringLiteral("factory reset"));
}

}  // namespace orbitra
