#include "platform/quickfiledialogs.h"

#include <QCoroSignal>
#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>


namespace orbitra {

namespace {

// FileDialog.fileMode's values.
constexpr int openFileMode = 0;
constexpr int saveFileMode = 2;

// Hears how one dialog ended; also when the dialog goes with its window before answering,
// since an awaited signal of a deleted object would never come.
class DialogEnd : public QObject {
    Q_OBJECT

public:
    explicit DialogEnd(QObject *dialog)
    {
        connect(dialog, SIGNAL(accepted()), this, SLOT(accept()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(reject()));
        connect(dialog, &QObject::destroyed, this, &DialogEnd::reject);
    }

    std::optional<bool> accepted;

signals:
    void ended();

private slots:
    void accept() { finish(true); }
    void reject() { finish(false); }

private:
    void finish(bool yes)
    {
        if (accepted)
            return;
        accepted = yes;
        emit ended();
    }
};

// One dialog per question, gone however the question ends.
struct DeleteLater {
    QPointer<QObject> object;
    ~DeleteLater()
    {
        if (object)
            object->deleteLater();
    }
};

QStringList nameFiltersFor(const FileDialogQuestion &question)
{
    const QStringList offered = question.offeredExtensions();
    if (offered.isEmpty())
        return {};
    QStringList globs;
    for (const QString &extension : offered)
        globs.append(QStringLiteral("*.") + extension);
    return {FileDialogQuestion::filterLabel(offered) + QStringLiteral(" (") + globs.join(QLatin1Char(' '))
            + QLatin1Char(')')};
}

}  // namespace

QuickFileDialogs::QuickFileDialogs(std::function<QQuickWindow *()> window) : m_window(std::move(window)) {}

QCoro::Task<std::optional<QStringList>> QuickFileDialogs::ask(FileDialogQuestion question)
{
    QQuickWindow *window = m_window ? m_window() : nullptr;
    QQmlEngine *engine = window ? qmlEngine(window) : nullptr;
    if (!engine)
        throw FileDialogUnavailable(QStringLiteral("there is no window to show Qt's file dialog in"));

    // Qt's drawn dialog crashes, rather than fails, when the folder model it lists files with is
    // not installed: ask for the model first.
    QQmlComponent folders(engine);
    folders.setData("import Qt.labs.folderlistmodel\nFolderListModel {}\n", QUrl());
    if (!folders.isReady())
        throw FileDialogUnavailable(QStringLiteral("Qt's file dialog is not installed: ") + folders.errorString().trimmed());

    const bool folderDialog = question.kind == FileDialogQuestion::Kind::Folder;
    QQmlComponent component(engine);
    component.setData(folderDialog ? "import QtQuick.Dialogs\nFolderDialog {}\n" : "import QtQuick.Dialogs\nFileDialog {}\n",
                      QUrl());
    // Kept as a child of the window, so that it goes with it.
    QPointer<QObject> dialog = component.create();
    if (!dialog)
        throw FileDialogUnavailable(QStringLiteral("Qt's file dialog could not be made: ")
                                    + component.errorString().trimmed());
    dialog->setParent(window);
    dialog->setObjectName(QStringLiteral("orbitraFileDialog"));
    const DeleteLater cleanup{dialog};

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QUrl folder = QUrl::fromLocalFile(!documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath());
    dialog->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow *>(window)));
    if (!question.title.isEmpty())
        dialog->setProperty("title", question.title);
    dialog->setProperty("currentFolder", folder);
    if (folderDialog) {
        // A folder dialog has no file mode or filters.
    } else if (question.kind == FileDialogQuestion::Kind::Save) {
        dialog->setProperty("fileMode", saveFileMode);
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(folder.toLocalFile() + QLatin1Char('/')
                                                                 + question.suggestedName));
    } else {
        dialog->setProperty("fileMode", openFileMode);
        const QStringList filters = nameFiltersFor(question);
        if (!filters.isEmpty())
            dialog->setProperty("nameFilters", filters);
    }

    DialogEnd end(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    // Qt's drawn dialog takes only an existing file as its selection: the suggested name goes
    // into its name field instead. A native dialog has no drawn one, and keeps the selection.
    if (question.kind == FileDialogQuestion::Kind::Save) {
        for (QObject *object : window->findChildren<QObject *>())
            if (object->inherits("QQuickFileDialogImpl"))
                object->setProperty("fileName", question.suggestedName);
    }
    if (!end.accepted)
        co_await qCoro(&end, &DialogEnd::ended);
    if (!*end.accepted || !dialog)
        co_return std::nullopt;
    QUrl chosen = dialog->property(folderDialog ? "selectedFolder" : "selectedFile").toUrl();
    // Qt 6.4's drawn dialog answers a typed save name as a bare path, without "file:".
    if (chosen.scheme().isEmpty() && chosen.host().isEmpty() && chosen.path().startsWith(QLatin1Char('/')))
        chosen.setScheme(QStringLiteral("file"));
    if (chosen.isEmpty())
        co_return std::nullopt;
    // Encoded as the portal's answers are, for the same checks.
    co_return QStringList{QString::fromUtf8(chosen.toEncoded())};
}

}  // namespace orbitra

#include "quickfiledialogs.moc"
