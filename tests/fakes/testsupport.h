#pragma once

#include "core/datetime.h"
#include "platform/preferencefile.h"

#include <QCoroTask>
#include <QMetaType>
#include <QTest>

#include <optional>

namespace orbitra::test {

// Call first in every test's main(): links the library (Debian links --as-needed) and
// puts QStandardPaths into test mode.
void initTestSupport();

// Runs a task to its end and answers the PreferenceWriteError's message, or an empty text.
// QCoro 0.8's waitFor() never returns when the task throws, so failing writes go through this.
QString writeErrorOf(QCoro::Task<> task);
// The same for opening: the PreferenceReadError the task ends with, or none.
std::optional<PreferenceReadError> readErrorOf(QCoro::Task<> task);

}  // namespace orbitra::test

namespace orbitra {
// Readable values in QCOMPARE failures.
inline char *toString(const DateTime &value)
{
    return QTest::toString(value.isNull() ? QStringLiteral("(null)") : value.toIsoText());
}
inline char *toString(const std::optional<DateTime> &value)
{
    return value ? toString(*value) : QTest::toString(QStringLiteral("(none)"));
}
}  // namespace orbitra

Q_DECLARE_METATYPE(orbitra::DateTime)
