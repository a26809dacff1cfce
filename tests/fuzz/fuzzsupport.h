#pragma once

// What the file-reading fuzz targets share: the report of a broken invariant, and one
// private folder per process for the files the readers are given.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

inline std::string clipped(std::string_view text, std::size_t limit = 4000)
{
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, limit)) + "... (" + std::to_string(text.size()) + " bytes)";
}

inline std::string clipped(const QString &text, std::size_t limit = 4000)
{
    const QByteArray utf8 = text.toUtf8();
    return clipped(std::string_view(utf8.constData(), std::size_t(utf8.size())), limit);
}

// libFuzzer reports the abort as a crash and keeps the input.
[[noreturn]] inline void fail(const char *target, const char *what, const std::string &detail)
{
    std::fprintf(stderr, "\n==%s== INVARIANT BROKEN: %s\n%s\n", target, what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// A folder of this process's own, made at first use and removed at exit: in /dev/shm when
// there is one (the readers sync what they write, which costs nothing in memory), else in
// $TMPDIR or /tmp.
inline const QString &privateFolder()
{
    // Never destroyed: the exit handler that removes the folder reads it.
    static const QString *folder = [] {
        const char *tmp = std::getenv("TMPDIR");
        const QString base = ::access("/dev/shm", W_OK) == 0 ? QStringLiteral("/dev/shm")
                                                               : QString::fromLocal8Bit(tmp && *tmp ? tmp : "/tmp");
        QByteArray name = QFile::encodeName(base + QStringLiteral("/orbitra-fuzz-XXXXXX"));
        if (!::mkdtemp(name.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return new QString(QFile::decodeName(name));
    }();
    static const bool removedAtExit = std::atexit([] { QDir(*folder).removeRecursively(); }) == 0;
    (void)removedAtExit;
    return *folder;
}

// Empties the private folder, so that every input starts from nothing.
inline void clearPrivateFolder()
{
    QDir folder(privateFolder());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!QFile::remove(folder.filePath(name)))
            QDir(folder.filePath(name)).removeRecursively();
    }
}

inline void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        std::abort();
    }
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace fuzz
