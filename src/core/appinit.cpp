/*
 * Names the application to Qt and hooks in the accessibility factory, which must precede the first
 * window's interface.
 */
#include "core/appinit.h"

#include "core/accessibledialogs.h"

#include <QCoreApplication>

namespace orbitra {

void initLibrary()
{
    QCoreApplication::setApplicationName(QStringLiteral("orbitra"));
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationVersion(QStringLiteral("2.9.1+13"));
    AccessibleDialogs::install();
}

}  // namespace orbitra
