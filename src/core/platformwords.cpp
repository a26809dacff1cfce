#include "core/platformwords.h"

#include <QHash>

namespace orbitra {

QString platformWords(const QString &windowsText)
{
#ifdef Q_OS_WIN
    return windowsText;
#else
    // The one table of these sentences; later screens add theirs here.
    static const QHash<QString, QString> neutral{
        {QStringLiteral("Windows did not allow notifications. You can try again later in Profile."),
         QStringLiteral("Your system did not allow notifications. You can try again later in Profile.")},
        {QStringLiteral("A Orbitra PIN already exists for this Windows account."),
         QStringLiteral("A Orbitra PIN already exists for this user account.")},
        {QStringLiteral("Use Windows Hello / device unlock"), QStringLiteral("Use device unlock")},
    };
    return neutral.value(windowsText, windowsText);
#endif
}

}  // namespace orbitra
