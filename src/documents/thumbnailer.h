#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace orbitra {

// The longest side of a thumbnail, in pixels: a card's tile and the details' preview at 2x.
constexpr int thumbnailSide = 256;

// What a file's own bytes say it is; the name decides nothing.
enum class ThumbnailKind { None, Pdf, Image };

// From the first bytes of a file (1 KiB is enough): "%PDF-" within them, or the magic of a
// raster format Qt reads here (PNG, JPEG, GIF, BMP, WebP, TIFF). SVG is not drawn: it may name
// other files.
ThumbnailKind thumbnailKindOf(const QByteArray &head);

// The first page of a PDF, or the picture, scaled to fit thumbnailSide; a null image when the
// bytes are not one or cannot be drawn. Refuses, before decoding, a picture whose size is not
// declared or is over 100 megapixels, and a PDF page of no size. Never throws.
QImage renderThumbnail(QIODevice &file);

// The `--thumbnail-worker` mode of the program: reads requests from stdin, one a line, "<source>
// <target>" with both paths percent-encoded, and answers each on stdout with "ok" once the
// thumbnail is at target (0600; JPEG, or PNG where the picture is see-through), or "none". Its address space is limited, so a file that would take all
// memory ends the worker, not the desktop.
int runThumbnailWorker(int argc, char **argv);

}  // namespace orbitra
