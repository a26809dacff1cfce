#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace orbitra {

// The largest file a drop adds: a bigger one is almost surely a mistake (a disk image, a
// video), and copying it would hold the vault's disk for minutes.
constexpr qint64 largestDroppedFile = qint64(2) * 1024 * 1024 * 1024;

// One dropped file as the review shows it: its name, the category its name suggests, and why
// it cannot be added (empty when it can).
struct DroppedFile {
    QString name;
    QString path;
    QString category;
    QString refusal;

    QVariantMap toVariant() const;
};

// What a drop offers, checked as "+" checks the file it is given: only a readable regular file
// on this computer, of at most largestDroppedFile bytes. Nothing is read.
QList<DroppedFile> checkDroppedFiles(const QList<QUrl> &urls);

}  // namespace orbitra
