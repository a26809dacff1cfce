// Reading a scan's words: the scan reader as Orbitra runs it (a process of its own, one
// recognition thread) beside the tesseract command on the same one-page image, same run.
//   bench_scans [--runs N]

#include "benchsupport.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A letter as a scanner at 200 dots an inch makes it: an A4 page of ordinary text.
QImage scannedLetter()
{
    // A4 is 210 by 297 mm; at 200 dots an inch that is 210 / 25.4 * 200 = 1653.5 and 297 / 25.4 *
    // 200 = 2338.6, rounded up.
    QImage page(1654, 2339, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("Open Sans"), 11));
    const QString line = QStringLiteral("Your council tax for the year is %1, payable in ten monthly instalments of £%2.");
    for (int i = 0; i < 40; ++i)
        painter.drawText(160, 240 + i * 50, line.arg(2020 + i % 8).arg(140 + i));
    // The return value is made before the local painter is destroyed, so painting has to end here.
    painter.end();
    return page;
}

double runMs(int runs, const QString &program, const QStringList &arguments, bool oneThread)
{
    return bench::medianMs(runs, [&] {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Tesseract spreads recognition over OpenMP threads; this limit holds the child to one.
        // Otherwise the child keeps whatever limit it inherits.
        if (oneThread)
            environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // A program that cannot start also lands here, as does one still running after five
        // minutes; either ends the whole benchmark.
        if (!process.waitForFinished(300'000) || process.exitCode() != 0)
            qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        bench::sink = process.readAllStandardOutput().size();
    });
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    int runs = 3;
    const QStringList arguments = app.arguments();
    // A trailing --runs without a value keeps 3; a value that is no number reads as 0 and becomes
    // 1.
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments.at(at + 1).toInt());
    const QString tesseract = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (tesseract.isEmpty())
        qFatal("the tesseract command is missing: run tools/setup test");
    // Must outlive all three timings, since its destructor deletes the image they read.
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("letter.png"));
    if (!scannedLetter().save(image))
        qFatal("cannot write %s", qPrintable(image));

    const QString reader = QStringLiteral(ORBITRA_SCAN_READER);
    // Given stdout as its output name, tesseract prints the text instead of writing a file.
    const double command = runMs(runs, tesseract, {image, QStringLiteral("stdout")}, false);
    const double commandOneThread = runMs(runs, tesseract, {image, QStringLiteral("stdout")}, true);
    const double ours = runMs(runs, reader, {image}, true);
    std::printf("One A4 page at 200 dpi, median of %d runs (whole processes)\n", runs);
    bench::report("scan reader, one thread", ours, "tesseract command", command, 1.5);
    bench::report("scan reader, one thread", ours, "tesseract command, one thread", commandOneThread, 1.5);
    return 0;
}
