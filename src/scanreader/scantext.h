#pragma once

#include <QString>

#include <optional>

namespace orbitra {

// The words of a scan: a photo or a PDF without a text layer, read with Tesseract.
struct ScanText {
    QString text;   // white space collapsed; empty when no page held readable words
    int pages = 0;  // pages (an image counts as one) on which words were found
};

// Pages of a PDF read at most, and the longest side, in pixels, a page is read at: a larger
// picture costs time without finding more words.
inline constexpr int scanPageLimit = 20;
inline constexpr int scanLongestSide = 3000;

// Reads the image or PDF at path; none, with the reason in error, when it is neither or cannot
// be read. Slow (seconds a page) and memory-hungry: the program runs it in a process of its
// own (main.cpp), never in the app.
std::optional<ScanText> readScanText(const QString &path, QString *error);

}  // namespace orbitra
