/*
 * Creates and deletes the file that makes the desktop start the notifier at login. Writing and
 * removing take the location from one function, so they act on the same file, and both hand a
 * failure back as text. The program's path is quoted before it goes into the Exec line.
 */
#include "platform/notifierautostart.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace orbitra {

namespace {
// The Exec key's quoting (Desktop Entry Specification): the path in double quotes, with the
// characters that quoting reserves escaped.
QString execQuoted(const QString &program)
{
    QString quoted = program;
    // Backslash has to come first, or the backslashes put before the other characters would be
    // doubled in turn. With this order /opt/a$b becomes /opt/a\$b.
    for (const QChar c : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        quoted.replace(c, QStringLiteral("\\") + c);
    // A percent sign starts a field code in an Exec line, so a literal one is doubled: /opt/50%
    // becomes /opt/50%%.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
}  // namespace

QString notifierAutostartPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/orbitra-notifier.desktop");
}

QString writeNotifierAutostart(const QString &program)
{
    const QString path = notifierAutostartPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Orbitra notifications\n"
                                         "Comment=Shows Orbitra's reminders while Orbitra is closed\n"
                                         "Exec=%1\n"
                                         "Icon=orbitra\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                                  .arg(execQuoted(program));
    return writeFileAtomically(path, {entry.toUtf8()});
}

QString removeNotifierAutostart()
{
    QFile file(notifierAutostartPath());
    if (!file.exists() || file.remove())
        return {};
    return file.errorString();
}

}  // namespace orbitra
