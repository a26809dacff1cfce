// orbitra-scan-reader <file>: prints the words Tesseract finds in an image or a PDF without a
// text layer, as {"pages": N, "text": "..."}. A process of its own, so that a malformed file,
// a slow page or the recogniser's appetite for memory never reach the app, which runs it at
// the lowest priority and ends it after a time limit.

#include "scanreader/scantext.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: orbitra-scan-reader <file>\n", stderr);
        return 2;
    }
    QString error;
    const std::optional<orbitra::ScanText> scan = orbitra::readScanText(arguments.at(1), &error);
    if (!scan) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QByteArray out =
        QJsonDocument(QJsonObject{{QStringLiteral("pages"), scan->pages}, {QStringLiteral("text"), scan->text}})
            .toJson(QJsonDocument::Compact);
    return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) ? 0 : 1;
}
