#include "documents/thumbnailer.h"

#include "platform/regularfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>

#include <iostream>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orbitra {

namespace {

constexpr qint64 largestPicture = 100'000'000;  // pixels

QImage renderPicture(QIODevice &file)
{
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > largestPicture)
        return {};
    const QSize scaled = size.width() <= thumbnailSide && size.height() <= thumbnailSide
                                 ? size
                                 : size.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio).expandedTo({1, 1});
    // JPEG decodes straight at the smaller size; the others are scaled after.
    reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.width() > thumbnailSide || image.height() > thumbnailSide)
        image = image.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage renderFirstPage(QIODevice &file)
{
    QPdfDocument document;
    document.load(&file);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return {};
    const QSizeF points = document.pagePointSize(0);
    if (!(points.width() >= 1 && points.height() >= 1))
        return {};
    const QSize size = points.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio).toSize().expandedTo({1, 1});
    QImage page = document.render(0, size);
    if (page.isNull())
        return {};
    // Pages are drawn on nothing; a card shows them on paper.
    QImage paper(page.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, page);
    return paper;
}

}  // namespace

ThumbnailKind thumbnailKindOf(const QByteArray &head)
{
    if (head.left(1024).contains("%PDF-"))
        return ThumbnailKind::Pdf;
    QBuffer buffer;
    buffer.setData(head);
    buffer.open(QIODevice::ReadOnly);
    static const QList<QByteArray> raster{"png", "jpeg", "jpg", "gif", "bmp", "webp", "tiff", "tif"};
    const QByteArray format = QImageReader::imageFormat(&buffer);
    return raster.contains(format) ? ThumbnailKind::Image : ThumbnailKind::None;
}

QImage renderThumbnail(QIODevice &file)
{
    const QByteArray head = file.peek(1024);
    switch (thumbnailKindOf(head)) {
    case ThumbnailKind::Pdf:
        return renderFirstPage(file);
    case ThumbnailKind::Image:
        return renderPicture(file);
    case ThumbnailKind::None:
        break;
    }
    return {};
}

namespace {

// A cache file needs no flush to the disk: a lost one is drawn again. It still takes its name
// only once whole, so a reader never sees half a picture.
bool writeCacheFile(const QString &target, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(target);
    const QByteArray temporary = path + ".part-" + QByteArray::number(qint64(::getpid()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote <= 0)
            break;
        done += wrote;
    }
    const bool whole = ::close(fd) == 0 && done == bytes.size();
    if (!whole || ::rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

}  // namespace

int runThumbnailWorker(int argc, char **argv)
{
    // Enough for a large scan; a file that asks for more ends this process, whose parent
    // then shows the icon.
    const rlimit memory{rlim_t(3) << 30, rlim_t(3) << 30};
    setrlimit(RLIMIT_AS, &memory);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);

    std::string line;
    while (std::getline(std::cin, line)) {
        const QByteArray request = QByteArray::fromStdString(line);
        const qsizetype space = request.indexOf(' ');
        bool made = false;
        if (space > 0) {
            const QString source = QString::fromUtf8(QByteArray::fromPercentEncoding(request.left(space)));
            const QString target = QString::fromUtf8(QByteArray::fromPercentEncoding(request.mid(space + 1)));
            QFile file;
            if (openRegularFile(source, file).isEmpty()) {
                const QImage image = renderThumbnail(file);
                QByteArray encoded;
                QBuffer out(&encoded);
                out.open(QIODevice::WriteOnly);
                // JPEG where nothing is see-through: it encodes several times faster than PNG,
                // which would take longer than drawing the page.
                const bool saved = image.hasAlphaChannel() ? image.save(&out, "PNG", 80) : image.save(&out, "JPEG", 85);
                made = !image.isNull() && saved && writeCacheFile(target, encoded);
            }
        }
        std::cout << (made ? "ok" : "none") << std::endl;
    }
    return 0;
}

}  // namespace orbitra
