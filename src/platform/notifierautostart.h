#pragma once

#include <QString>

namespace orbitra {

// The XDG autostart entry that starts the notifier agent at login:
// $XDG_CONFIG_HOME/autostart/orbitra-notifier.desktop.
QString notifierAutostartPath();
// Writes the entry for the program at this absolute path; answers why it could not, or empty.
QString writeNotifierAutostart(const QString &program);
// Removes the entry; answers why it could not, or empty (also when there was none).
QString removeNotifierAutostart();

}  // namespace orbitra
