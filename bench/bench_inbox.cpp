// The inbox folder: one look at a folder of 1,000 and of 10,000 resting files (every one
// offered), as the watcher makes on every change of the folder, beside a bare pass that lists
// the folder and lstats each entry. Goal: within 3x of the bare pass (a look also opens each
// file to see that it can be read, and builds the offer).

#include "benchsupport.h"

#include "core/appinit.h"
#include "documents/documentinbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace orbitra;

namespace {

qint64 barePass(const QString &folder)
{
    qint64 total = 0;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st) == 0 && S_ISREG(st.st_mode))
            total += st.st_size;
    }
    return total;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    initLibrary();
    for (const int files : {1000, 10000}) {
        QTemporaryDir folder;
        for (int i = 0; i < files; ++i) {
            QFile file(folder.filePath(QStringLiteral("scan %1.pdf").arg(i)));
            if (file.open(QIODevice::WriteOnly))
                file.write("%PDF-1.7 bench");
        }
        bench::LoadedStore loaded(DateTime(QDate(2025, 3, 5), 12), std::string(R"({"bills":[]})"));
        DocumentInbox &inbox = DocumentInbox::of(loaded.store);
        inbox.setStabilityWindow(0);
        QCoro::waitFor(inbox.setFolder(folder.path()));
        if (inbox.addableCount() != files) {
            std::fprintf(stderr, "bench_inbox: %d of %d files offered\n", inbox.addableCount(), files);
            return 1;
        }
        const double look = bench::medianMs(11, [&] { inbox.scan(); });
        const double bare = bench::medianMs(11, [&] { bench::sink = bench::sink + barePass(folder.path()); });
        const QByteArray what = QByteArray::number(files) + " files: inbox look";
        bench::report(what.constData(), look, "list and lstat", bare, 3.0);
    }
    return 0;
}
