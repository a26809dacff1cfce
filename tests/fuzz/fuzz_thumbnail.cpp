// libFuzzer target over the thumbnailer: the input is a document's file as the worker process
// reads it (a PDF, a picture, or anything else with such a name).
//
// What counts as a finding:
// - a sanitizer report, a crash or a hang (libFuzzer's -timeout) in the checks or the drawing;
// - a thumbnail larger than thumbnailSide on either side, or an empty one;
// - a thumbnail from bytes the kind check calls neither a PDF nor a picture;
// - a different answer for the same bytes read from a file, as the worker reads them.
//
// Built and run by tools/fuzz. Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_thumbnail <file>

#include "fuzzsupport.h"

#include "documents/thumbnailer.h"
#include "platform/regularfile.h"

#include <QBuffer>
#include <QGuiApplication>

namespace {

using namespace orbitra;

constexpr char target[] = "fuzz_thumbnail";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Picture formats come from plugins, which the application object finds.
    static int argc = 1;
    static char name[] = "fuzz_thumbnail";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::string shown = fuzz::clipped(std::string_view(bytes.constData(), size));
    const ThumbnailKind kind = thumbnailKindOf(bytes.left(1024));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = renderThumbnail(buffer);
    if (!image.isNull()) {
        if (image.width() > thumbnailSide || image.height() > thumbnailSide || image.width() < 1 || image.height() < 1)
            fuzz::fail(target, "a thumbnail of the wrong size",
                       std::to_string(image.width()) + "x" + std::to_string(image.height()) + "\ninput: " + shown);
        if (kind == ThumbnailKind::None)
            fuzz::fail(target, "a thumbnail of what is neither a PDF nor a picture", "input: " + shown);
    }

    fuzz::clearPrivateFolder();
    const QString path = fuzz::privateFolder() + QStringLiteral("/document");
    fuzz::writeFile(path, data, size);
    QFile file;
    if (!openRegularFile(path, file).isEmpty())
        fuzz::fail(target, "the written file cannot be opened", path.toStdString());
    const QImage fromFile = renderThumbnail(file);
    if (fromFile.isNull() != image.isNull() || fromFile.size() != image.size())
        fuzz::fail(target, "a file and the same bytes in memory are drawn differently", "input: " + shown);
    return 0;
}
