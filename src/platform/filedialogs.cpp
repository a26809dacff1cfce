#include "platform/filedialogs.h"
#include "platform/portalfiledialogs.h"

#include "platform/atomicfile.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringDecoder>
#include <QUrl>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>


namespace orbitra {

// The portal's file-type filters: a(sa(us)), a label with rules; rule kind 0 is a glob.
struct PortalFilterRule {
    uint kind = 0;
    QString pattern;
};

struct PortalFilter {
    QString label;
    QList<PortalFilterRule> rules;
};

}  // namespace orbitra

Q_DECLARE_METATYPE(orbitra::PortalFilterRule)
Q_DECLARE_METATYPE(orbitra::PortalFilter)

namespace orbitra {

QDBusArgument &operator<<(QDBusArgument &out, const PortalFilterRule &rule)
{
    out.beginStructure();
    out << rule.kind << rule.pattern;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, PortalFilterRule &rule)
{
    in.beginStructure();
    in >> rule.kind >> rule.pattern;
    in.endStructure();
    return in;
}

QDBusArgument &operator<<(QDBusArgument &out, const PortalFilter &filter)
{
    out.beginStructure();
    out << filter.label << filter.rules;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, PortalFilter &filter)
{
    in.beginStructure();
    in >> filter.label >> filter.rules;
    in.endStructure();
    return in;
}

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString fileChooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

const QString noDialog = QStringLiteral("no file dialog is available on this desktop");

FileDialogs *installed = nullptr;

// Waits for one portal request's Response. Qt delivers it only from the portal's own
// connection (the service name is resolved to its owner), so no other client on the bus can
// answer for the user. The answer is kept: it may arrive before anyone awaits it.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    struct Answer {
        uint code = 2;
        QVariantMap results;
        QString failure;  // set when the portal went away instead of answering
    };

    PortalRequest(QDBusConnection bus, const QString &path)
        : m_bus(std::move(bus)), m_watcher(portalService, m_bus, QDBusServiceWatcher::WatchForUnregistration)
    {
        listen(path);
        connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            finish({2, {}, QStringLiteral("the desktop portal stopped while the file dialog was open")});
        });
    }

    ~PortalRequest() override { stopListening(); }

    // Older portals ignore handle_token and answer on a path of their own.
    void moveTo(const QString &path)
    {
        if (path == m_path)
            return;
        stopListening();
        listen(path);
    }

    const std::optional<Answer> &answer() const { return m_answer; }

signals:
    void answered();

private slots:
    void response(uint code, const QVariantMap &results) { finish({code, results, {}}); }

private:
    void listen(const QString &path)
    {
        m_path = path;
        m_listening = m_bus.connect(portalService, m_path, requestInterface, QStringLiteral("Response"), this,
                                    SLOT(response(uint, QVariantMap)));
    }

    void stopListening()
    {
        if (m_listening)
            m_bus.disconnect(portalService, m_path, requestInterface, QStringLiteral("Response"), this,
                             SLOT(response(uint, QVariantMap)));
        m_listening = false;
    }

    void finish(Answer answer)
    {
        if (m_answer)
            return;
        m_answer = std::move(answer);
        stopListening();
        emit answered();
    }

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    QString m_path;
    bool m_listening = false;
    std::optional<Answer> m_answer;
};

// The errors that mean nobody on this bus serves the FileChooser.
bool meansNoPortal(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::Disconnected:
        return true;
    default:
        return error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    }
}

// Unique per process, and made only of the characters an object path allows.
QString newHandleToken()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("orbitra%1").arg(++counter);
}

// The portal answers on .../request/<our unique name without ':' and with '.' as '_'>/<token>.
QString requestPathFor(const QString &uniqueName, const QString &token)
{
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Lets the portal put the dialog over our window, modal to it, where the platform can name it.
QString parentWindowIdentifier()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const QWindow *window = QGuiApplication::focusWindow();
    return window ? QStringLiteral("x11:%1").arg(window->winId(), 0, 16) : QString();
}

// Answers why the bytes could not be written, or an empty text once they are on disk. The
// old file stays whole until the new one is complete.
QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return QStringLiteral("cannot write %1: the folder does not exist").arg(shown);
    if (info.isDir())
        return QStringLiteral("cannot write %1: it is a folder").arg(shown);
    return writeFileAtomically(path, {bytes});
}

// The file-type filter offering exactly the question's extensions.
PortalFilter filterFor(const FileDialogQuestion &question)
{
    PortalFilter filter;
    const QStringList offered = question.offeredExtensions();
    for (const QString &extension : offered)
        filter.rules.append({0, QStringLiteral("*.") + extension});
    filter.label = FileDialogQuestion::filterLabel(offered);
    return filter;
}

// One part of a URI's path, percent-decoded and read as UTF-8; nothing when the bytes are not
// UTF-8, as a name read with replacement characters would be another file than the one chosen.
std::optional<QString> decodedPart(QStringView encoded)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.toUtf8());
    // Kept whole: a name may begin with what looks like a byte-order mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// The URI as the dialog answered it, with control characters percent-encoded: QUrl would
// decode "%2E" and so hide why a path was refused.
QString shownAsAnswered(const QString &uri)
{
    QString shown;
    shown.reserve(uri.size());
    for (const QChar c : uri) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown;
}

}  // namespace

ChosenPath localPathOfChosenUri(const QString &uri)
{
    const auto notLocal = [&uri] {
        QString shown = QUrl(uri).toDisplayString();
        if (shown.isEmpty())
            shown = shownAsAnswered(uri);
        return ChosenPath{{}, shown + QStringLiteral(" is not a file on this computer")};
    };
    const auto outside = [&uri] {
        return ChosenPath{{}, shownAsAnswered(uri) + QStringLiteral(" does not name a file inside the chosen folder")};
    };
    const QLatin1String scheme("file:");
    if (!uri.startsWith(scheme, Qt::CaseInsensitive))
        return notLocal();
    QStringView rest = QStringView(uri).mid(scheme.size());
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const qsizetype end = rest.indexOf(u'/');
        const QStringView host = end < 0 ? rest : rest.left(end);
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return notLocal();
        rest = end < 0 ? QStringView() : rest.mid(end);
    }

    // The folder is what the dialog reported, up to the last "/" as written; only the decoded
    // name may be new, and it must be one name in that folder. A query or fragment means
    // nothing for a file (the portal encodes "?" and "#" in names).
    if (!rest.startsWith(u'/') || rest.contains(u'?') || rest.contains(u'#'))
        return outside();
    const qsizetype cut = rest.lastIndexOf(u'/');
    const std::optional<QString> folder = decodedPart(rest.left(cut));
    const std::optional<QString> name = decodedPart(rest.mid(cut + 1));
    if (!folder || !name)
        return outside();
    const QChar nul(u'\0');
    const bool nameStays = !name->isEmpty() && *name != QLatin1String(".") && *name != QLatin1String("..")
                           && !name->contains(u'/') && !name->contains(nul);
    const QString folderPath = folder->isEmpty() ? QStringLiteral("/") : *folder;
    const bool folderStays = !folderPath.contains(nul) && QDir::cleanPath(folderPath) == folderPath;
    if (!nameStays || !folderStays)
        return outside();
    return {*folder + QLatin1Char('/') + *name, {}};
}

FileDialogError::FileDialogError(const QString &description) : std::runtime_error(description.toStdString()) {}

PortalFileDialogs::PortalFileDialogs(QDBusConnection bus, std::chrono::milliseconds callTimeout)
    : m_bus(std::move(bus)), m_callTimeout(callTimeout)
{
    qDBusRegisterMetaType<PortalFilterRule>();
    qDBusRegisterMetaType<QList<PortalFilterRule>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
}

QCoro::Task<std::optional<QStringList>> PortalFileDialogs::ask(FileDialogQuestion question)
{
    if (question.kind == FileDialogQuestion::Kind::Save) {
        const QVariantMap options{{QStringLiteral("current_name"), question.suggestedName}};
        QCoro::Task<std::optional<QStringList>> asking = call(QStringLiteral("SaveFile"), question.title, options);
        co_return co_await std::move(asking);
    }
    const bool folder = question.kind == FileDialogQuestion::Kind::Folder;
    QVariantMap options{{QStringLiteral("multiple"), false}, {QStringLiteral("directory"), folder}};
    const PortalFilter filter = filterFor(question);
    if (!filter.rules.isEmpty()) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter>{filter}));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filter));
    }
    QCoro::Task<std::optional<QStringList>> asking = call(QStringLiteral("OpenFile"), question.title, options);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QStringList>> PortalFileDialogs::call(QString method, QString title, QVariantMap options)
{
    if (!m_bus.isConnected())
        throw FileDialogUnavailable(noDialog);
    const QString token = newHandleToken();
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);

    // Listening starts before the call: a quick portal may answer before its reply arrives.
    PortalRequest request(m_bus, requestPathFor(m_bus.baseService(), token));

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, fileChooserInterface, method);
    call << parentWindowIdentifier() << title << options;
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, int(m_callTimeout.count())));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);

    const QDBusMessage reply = watcher.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        if (meansNoPortal(error))
            throw FileDialogUnavailable(noDialog);
        throw FileDialogUnavailable(QStringLiteral("the desktop could not show the file dialog: %1").arg(error.message()));
    }
    const QVariant handle = reply.arguments().value(0);
    if (reply.type() != QDBusMessage::ReplyMessage || !handle.canConvert<QDBusObjectPath>())
        throw FileDialogUnavailable(QStringLiteral("the desktop could not show the file dialog: an unexpected reply"));
    request.moveTo(qvariant_cast<QDBusObjectPath>(handle).path());

    if (!request.answer())
        co_await qCoro(&request, &PortalRequest::answered);
    const PortalRequest::Answer answer = *request.answer();
    if (!answer.failure.isEmpty())
        throw FileDialogUnavailable(answer.failure);
    switch (answer.code) {
    case 0:
        co_return answer.results.value(QStringLiteral("uris")).toStringList();
    case 1:
        co_return std::nullopt;
    default:
        throw FileDialogUnavailable(QStringLiteral("the desktop closed the file dialog without a choice"));
    }
}

QCoro::Task<std::optional<ChosenFile>> UriFileDialogs::chooseFileToOpen(QString title, QStringList allowedExtensions)
{
    QCoro::Task<std::optional<QStringList>> asking =
        ask({FileDialogQuestion::Kind::Open, std::move(title), std::move(allowedExtensions), {}});
    const std::optional<QStringList> uris = co_await std::move(asking);
    if (!uris || uris->isEmpty())
        co_return std::nullopt;
    // Only a file on this computer can be read; anything else counts as no choice.
    const ChosenPath chosen = localPathOfChosenUri(uris->constFirst());
    if (chosen.path.isEmpty())
        co_return std::nullopt;
    co_return ChosenFile{QFileInfo(chosen.path).fileName(), chosen.path};
}

QCoro::Task<std::optional<QString>> UriFileDialogs::chooseFileToSave(QString title, QString suggestedName,
                                                                     QByteArray bytes)
{
    QCoro::Task<std::optional<QString>> asking = chooseSaveLocation(std::move(title), std::move(suggestedName));
    const std::optional<QString> chosen = co_await std::move(asking);
    if (!chosen)
        co_return std::nullopt;
    const QString path = *chosen;
    // Written off the UI thread; the snapshot of the bytes goes with the job.
    QFuture<QString> writing = QtConcurrent::run([path, bytes] { return writeAtomically(path, bytes); });
    const QString error = co_await writing;
    if (!error.isEmpty())
        throw FileDialogError(error);
    co_return path;
}

QCoro::Task<std::optional<QString>> UriFileDialogs::chooseSaveLocation(QString title, QString suggestedName)
{
    QCoro::Task<std::optional<QStringList>> asking =
        ask({FileDialogQuestion::Kind::Save, std::move(title), {}, std::move(suggestedName)});
    const std::optional<QStringList> uris = co_await std::move(asking);
    if (!uris || uris->isEmpty())
        co_return std::nullopt;
    // The user did choose a place; writing nothing there without a word would lose the file.
    const ChosenPath chosen = localPathOfChosenUri(uris->constFirst());
    if (chosen.path.isEmpty())
        throw FileDialogError(chosen.error);
    co_return chosen.path;
}

FirstAvailableFileDialogs::FirstAvailableFileDialogs(UriFileDialogs *first, UriFileDialogs *second)
    : m_first(first), m_second(second)
{
}

QCoro::Task<std::optional<QStringList>> FirstAvailableFileDialogs::ask(FileDialogQuestion question)
{
    QString firstReason;
    try {
        QCoro::Task<std::optional<QStringList>> asking = m_first->ask(question);
        co_return co_await std::move(asking);
    } catch (const FileDialogUnavailable &error) {
        firstReason = error.description();
    }
    try {
        QCoro::Task<std::optional<QStringList>> asking = m_second->ask(question);
        co_return co_await std::move(asking);
    } catch (const FileDialogUnavailable &error) {
        throw FileDialogUnavailable(firstReason + QStringLiteral("; ") + error.description());
    }
}

QCoro::Task<std::optional<QString>> FileDialogs::chooseFolder(QString title)
{
    Q_UNUSED(title);
    throw FileDialogError(QStringLiteral("this desktop offers no folder dialog"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> UriFileDialogs::chooseFolder(QString title)
{
    QCoro::Task<std::optional<QStringList>> asking = ask({FileDialogQuestion::Kind::Folder, std::move(title), {}, {}});
    const std::optional<QStringList> uris = co_await std::move(asking);
    if (!uris || uris->isEmpty())
        co_return std::nullopt;
    const ChosenPath chosen = localPathOfChosenUri(uris->constFirst());
    if (chosen.path.isEmpty())
        throw FileDialogError(chosen.error);
    co_return chosen.path;
}

FileDialogs *fileDialogs()
{
    if (installed)
        return installed;
    // Made on first use and never destroyed: a bus connection must not outlive the
    // application object in a static destructor.
    static PortalFileDialogs *const desktop = new PortalFileDialogs(QDBusConnection::sessionBus());
    return desktop;
}

void setFileDialogs(FileDialogs *dialogs)
{
    installed = dialogs;
}

FileDialogs *installedFileDialogs()
{
    return installed;
}

QStringList FileDialogQuestion::offeredExtensions() const
{
    QStringList offered;
    for (QString extension : extensions) {
        while (extension.startsWith(QLatin1Char('.')))
            extension.remove(0, 1);
        if (!extension.isEmpty())
            offered.append(extension);
    }
    return offered;
}

QString FileDialogQuestion::filterLabel(const QStringList &offered)
{
    QStringList names;
    for (const QString &extension : offered)
        names.append(extension.toUpper());
    return names.join(QStringLiteral(", ")) + QStringLiteral(" files");
}

}  // namespace orbitra

#include "filedialogs.moc"
