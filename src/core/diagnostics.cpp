/*
 * Writes each developer message as a Qt warning, without added quotes.
 */
#include "core/diagnostics.h"

#include <QDebug>

namespace orbitra {

void diagnostic(const QString &line)
{
    qWarning().noquote() << line;
}

}  // namespace orbitra
