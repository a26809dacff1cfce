// Writes ever newer payload generations to the preferences file named on the command line
// until it is killed. Prints "open" once it has read the file, and otherwise nothing
// unless something fails.

#include "crashpayload.h"
#include "fakes/testsupport.h"
#include "platform/filepreferencestore.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>

namespace {

QCoro::Task<int> writeForever(orbitra::FilePreferenceStore &store)
{
    try {
        QCoro::Task<> opening = store.open();
        co_await opening;
        // The one line it prints: the killer times its kill from here, past the start-up.
        std::fputs("open\n", stdout);
        std::fflush(stdout);
        // Carries on from what survived the last kill, so generations only ever grow.
        quint64 generation = 0;
        if (const std::optional<QString> payload = store.text(QStringLiteral("payload")))
            generation = orbitra::test::claimedGeneration(*payload).value_or(0);
        for (;;) {
            ++generation;
            QCoro::Task<> write = store.setText(QStringLiteral("payload"), orbitra::test::crashPayload(generation));
            co_await write;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "prefstore_writer: %s\n", e.what());
    }
    co_return 1;
}

}  // namespace

int main(int argc, char *argv[])
{
    orbitra::test::initTestSupport();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: prefstore_writer <preferences file>\n");
        return 2;
    }
    orbitra::FilePreferenceStore store(arguments.at(1));
    return QCoro::waitFor(writeForever(store));
}
