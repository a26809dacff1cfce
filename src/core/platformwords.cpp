/*
 * Turns a sentence worded for Windows into a platform-neutral one on other systems, using the
 * whole Windows sentence as the lookup key.
 */
#include "core/platformwords.h"

#include <QHash>

namespace orbitra {

// The match is exact, including case and punctuation, so rewording a sentence where it is used
// means rewording its key here too; otherwise the Windows wording comes back with no error. The
// table is built once, on the first call, and only read after that.
QString platformWords(const QString &windowsText)
{
#ifdef Q_OS_WIN
    // The table is not compiled on Windows, so a mistake in it shows up only in builds for other
    // systems.
    return windowsText;
#else
    // The one table of these sentences; later screens add theirs here.
    static const QHash<QString, QString> neutral{
        {QStringLiteral("An Orbitra PIN already exists for this Windows account."),
         QStringLiteral("An Orbitra PIN already exists for this user account.")},
        {QStringLiteral("Use Windows Hello / device unlock"), QStringLiteral("Use device unlock")},
        {QStringLiteral("Windows Hello / device unlock"), QStringLiteral("Device unlock")},
        {QStringLiteral("Windows Hello / device authentication was not enabled."),
         QStringLiteral("Device authentication was not enabled.")},
        {QStringLiteral("Check that Windows can display Orbitra alerts"),
         QStringLiteral("Check that your desktop can display Orbitra alerts")},
        {QStringLiteral("This performs a factory reset of Orbitra on this Windows account. It removes all Orbitra "
                        "records, managed vault files, notification settings and the Orbitra PIN, then returns to "
                        "the Welcome setup. Create a backup first if you may want this data again."),
         QStringLiteral("This performs a factory reset of Orbitra on this user account. It removes all Orbitra "
                        "records, managed vault files, notification settings and the Orbitra PIN, then returns to "
                        "the Welcome setup. Create a backup first if you may want this data again.")},
    };
    // The second argument is the fallback, so text without an entry comes back unchanged. Nothing
    // is replaced inside a longer sentence: "Windows Hello / device unlock" gives "Device unlock",
    // while the form starting with "Use" needs its own entry.
    return neutral.value(windowsText, windowsText);
#endif
}

}  // namespace orbitra
