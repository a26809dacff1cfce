/*
 * Turns an image or a PDF into plain text with Tesseract. The first five bytes choose the path: a
 * PDF is rendered page by page, anything else is decoded as one picture. Both feed the same
 * recogniser, which shrinks, flattens and greys a picture before reading it and drops text of low
 * confidence. It must be started before its first read, and that waits until the file has opened,
 * so a bad file is refused without loading language data.
 */
#include "scanreader/scantext.h"

#include "platform/regularfile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtPdf/QPdfDocument>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <memory>

namespace orbitra {

namespace {

// Time one page may take before Tesseract gives up on it.
constexpr int pageDeadlineMs = 60'000;
// Below this mean confidence a page's "words" are noise read from a picture.
constexpr int minimumConfidence = 40;

// Grey, opaque and no larger than Tesseract needs.
QImage prepared(QImage image)
{
    if (image.isNull())
        return {};
    // Fits the picture into a square of that side: 6000 x 4000 becomes 3000 x 2000. Smaller
    // pictures are not enlarged.
    if (std::max(image.width(), image.height()) > scanLongestSide)
        image = image.scaled(scanLongestSide, scanLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // A transparent background would read as black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    return image.convertToFormat(QImage::Format_Grayscale8);
}

class Reader {
public:
    bool start(QString *error)
    {
        // The data path compiled into Debian's library finds tesseract-ocr-eng's files.
        if (m_api.Init(nullptr, "eng") != 0) {
            *error = QStringLiteral("the English text recognition data is not installed");
            return false;
        }
        m_api.SetVariable("debug_file", "/dev/null");
        m_api.SetPageSegMode(tesseract::PSM_AUTO);
        return true;
    }

    // The words on one page; empty when it holds none worth keeping.
    QString read(const QImage &page, int dotsPerInch)
    {
        const QImage grey = prepared(page);
        if (grey.isNull())
            return {};
        // QImage pads each row to a multiple of four bytes, so the row length is passed apart from
        // the width: 1001 grey pixels take 1004 bytes.
        m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        // Belongs after SetImage, since the resolution is set on the image just handed over.
        m_api.SetSourceResolution(dotsPerInch);
        tesseract::ETEXT_DESC monitor;
        monitor.set_deadline_msecs(pageDeadlineMs);
        if (m_api.Recognize(&monitor) != 0)
            return {};
        const std::unique_ptr<char[]> text(m_api.GetUTF8Text());
        const QString words = text ? QString::fromUtf8(text.get()).simplified() : QString();
        if (words.isEmpty() || m_api.MeanTextConf() < minimumConfidence)
            return {};
        return words;
    }

    ~Reader() { m_api.End(); }

private:
    tesseract::TessBaseAPI m_api;
};

int imageResolution(const QImage &image)
{
    // Dots per metre to dots per inch: 11811 gives 300 and is kept, 2835 gives 72 and is replaced
    // by 300.
    const int fromFile = qRound(image.dotsPerMeterX() * 0.0254);
    // Most photos and many scans say nothing, or 72; Tesseract reads best told 300.
    return fromFile >= 150 && fromFile <= 1200 ? fromFile : 300;
}

}  // namespace

std::optional<ScanText> readScanText(const QString &path, QString *error)
{
    QFile file;
    if (const QString refused = openRegularFile(path, file); !refused.isEmpty()) {
        *error = refused;
        return std::nullopt;
    }
    // Peeking leaves the position at the start, where the PDF loader and the image reader begin.
    const QByteArray head = file.peek(5);
    ScanText scan;
    QStringList texts;
    Reader reader;
    if (head == "%PDF-") {
        QPdfDocument document;
        document.load(&file);
        if (document.status() != QPdfDocument::Status::Ready) {
            *error = QStringLiteral("not a readable PDF");
            return std::nullopt;
        }
        if (!reader.start(error))
            return std::nullopt;
        for (int page = 0; page < std::min(document.pageCount(), scanPageLimit); ++page) {
            // 200 dots an inch, within the longest side.
            const QSizeF points = document.pagePointSize(page);
            // Also keeps the division below from meeting a longest side of zero.
            if (points.isEmpty())
                continue;
            // A point is 1/72 inch. A4, 595 x 842, takes 200/72 = 2.78 and becomes about 1653 x
            // 2339 pixels; A0, 2384 x 3370, takes 3000/3370 = 0.89 and is read at 64 dots an inch.
            const qreal scale = std::min(200.0 / 72.0, scanLongestSide / std::max(points.width(), points.height()));
            const QImage image = document.render(page, (points * scale).toSize());
            QString words = reader.read(image, qRound(scale * 72));
            if (!words.isEmpty()) {
                texts.append(std::move(words));
                ++scan.pages;
            }
        }
    } else {
        QImageReader image(&file);
        if (!image.canRead()) {
            *error = QStringLiteral("neither an image nor a PDF");
            return std::nullopt;
        }
        // Applies the orientation a camera stored in the file. Set before read(), or a photo taken
        // sideways would reach Tesseract sideways.
        image.setAutoTransform(true);
        const QImage picture = image.read();
        if (picture.isNull()) {
            *error = image.errorString();
            return std::nullopt;
        }
        if (!reader.start(error))
            return std::nullopt;
        QString words = reader.read(picture, imageResolution(picture));
        if (!words.isEmpty()) {
            texts.append(std::move(words));
            scan.pages = 1;
        }
    }
    scan.text = texts.join(QLatin1Char(' '));
    return scan;
}

}  // namespace orbitra
