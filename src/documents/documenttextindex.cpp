#include "documents/documenttextindex.h"

#include "core/json.h"
#include "core/store.h"
#include "documents/documentfiles.h"
#include "platform/atomicfile.h"
#include "platform/filepreferencestore.h"
#include "platform/regularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>

namespace orbitra {

DocumentTextIndex::DocumentTextIndex(QString filePath, QObject *parent) : QObject(parent), m_filePath(std::move(filePath))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("document text"));
}

DocumentTextIndex::~DocumentTextIndex()
{
    m_pool.waitForDone();
}

DocumentTextIndex &DocumentTextIndex::shared()
{
    // Goes with the application, which waits for an extraction under way rather than
    // ending the process under it.
    static DocumentTextIndex *index = new DocumentTextIndex(defaultPath(), QCoreApplication::instance());
    return *index;
}

QString DocumentTextIndex::defaultPath()
{
    return QFileInfo(FilePreferenceStore::defaultPath()).absolutePath() + QStringLiteral("/document-text.json");
}

const DocumentTextIndex::Entry *DocumentTextIndex::find(const QString &id, const QString &path) const
{
    const auto found = m_entries.constFind(id);
    return found != m_entries.cend() && found->path == path ? &*found : nullptr;
}

std::optional<QString> DocumentTextIndex::extractPdfText(const QString &path)
{
    // A file with a .pdf name but no PDF inside is never handed to the PDF library.
    if (!documentLooksLikePdf(path))
        return std::nullopt;
    // The library is given the file opened here, so that what it reads is the regular file
    // just looked at, never a pipe swapped in since.
    QFile file;
    if (!openRegularFile(path, file).isEmpty())
        return std::nullopt;
    QPdfDocument document;
    document.load(&file);
    if (document.status() != QPdfDocument::Status::Ready)
        return std::nullopt;
    QString text;
    for (int page = 0; page < document.pageCount() && text.size() < documentTextLimit; ++page) {
        text += document.getAllText(page).text();
        text += QLatin1Char(' ');
    }
    text = collapsedDocumentText(text);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void DocumentTextIndex::startLoad()
{
    m_load = Load::Reading;
    ++m_pending;
    // Off the UI thread: whatever is at the path, Search stays responsive while it is read.
    QtConcurrent::run(&m_pool, readDocumentTextIndex, m_filePath)
        .then(this, [this, generation = m_generation](const std::optional<DocumentTexts> &texts) {
            if (generation == m_generation && m_load == Load::Reading) {
                m_load = Load::Done;
                if (texts) {
                    for (auto it = texts->cbegin(); it != texts->cend(); ++it) {
                        if (!m_changedWhileReading.contains(it.key()))
                            m_entries.insert(it.key(), it.value());
                    }
                } else {
                    // Only derived data: read every PDF again.
                    m_rebuild = true;
                }
                m_changedWhileReading.clear();
                if (m_followed)
                    apply(*m_followed);
                emit changed();
            }
            finishOne();
        });
}

void DocumentTextIndex::follow(const OrbitraStore &store)
{
    m_followed = store.documents();
    if (m_load == Load::NotStarted)
        startLoad();
    if (m_load == Load::Done)
        apply(*m_followed);
}

void DocumentTextIndex::apply(const QList<OrbitraDocument> &documents)
{
    QSet<QString> ids;
    for (const OrbitraDocument &document : documents) {
        ids.insert(document.id);
        if (m_rebuild && document.managed)
            index(document.id, document.path);
    }
    m_rebuild = false;
    // Text of a deleted document does not outlive it.
    const qsizetype before = m_entries.size();
    m_entries.removeIf([&ids](DocumentTexts::iterator entry) { return !ids.contains(entry.key()); });
    if (m_entries.size() != before)
        scheduleWrite();
}

void DocumentTextIndex::index(const QString &id, const QString &path)
{
    if (m_load == Load::NotStarted)
        startLoad();
    ++m_pending;
    QtConcurrent::run(&m_pool, [path] { return extractPdfText(path); })
        .then(this, [this, id, path](const std::optional<QString> &text) {
            if (m_load != Load::Done)
                m_changedWhileReading.insert(id);
            if (text) {
                m_entries.insert(id, {path, *text, text->toLower()});
            } else if (m_entries.contains(id)) {
                m_entries.remove(id);
            } else {
                finishOne();
                return;
            }
            emit changed();
            scheduleWrite();
            finishOne();
        });
}

void DocumentTextIndex::reset()
{
    ++m_generation;
    m_entries.clear();
    m_changedWhileReading.clear();
    m_load = Load::NotStarted;
    m_followed.reset();
    m_rebuild = false;
    emit changed();
}

void DocumentTextIndex::setFilePath(const QString &filePath)
{
    m_pool.waitForDone();
    m_filePath = filePath;
    reset();
}

void DocumentTextIndex::put(const QString &id, const QString &path, const QString &text)
{
    // What is put stands for the whole index: the file is neither read nor rebuilt.
    if (m_load != Load::Done)
        ++m_generation;
    m_load = Load::Done;
    const QString kept = collapsedDocumentText(text);
    m_entries.insert(id, {path, kept, kept.toLower()});
    emit changed();
    scheduleWrite();
}

void DocumentTextIndex::scheduleWrite()
{
    if (m_writeQueued)
        return;
    m_writeQueued = true;
    ++m_pending;
    // After the events already queued, so that several extractions finishing together are
    // written once.
    QMetaObject::invokeMethod(this, [this] {
        m_writeQueued = false;
        QtConcurrent::run(&m_pool, [path = m_filePath, texts = m_entries] {
            QByteArray bytes;
            try {
                bytes = encodeDocumentTextIndex(texts);
            } catch (const Json::exception &error) {
                return QString::fromUtf8(error.what());
            }
            makePrivateFolder(QFileInfo(path).absolutePath());
            return writeFileAtomically(path, {bytes});
        }).then(this, [this](const QString &error) {
            // The index is only derived data: a failed write is read again from the PDFs next time.
            if (!error.isEmpty())
                qWarning("Orbitra could not write the document text index: %s", qPrintable(error));
            finishOne();
        });
    }, Qt::QueuedConnection);
}

void DocumentTextIndex::finishOne()
{
    if (--m_pending == 0)
        emit idle();
}

void indexDocumentText(const QString &documentId, const QString &path)
{
    DocumentTextIndex::shared().index(documentId, path);
}

}  // namespace orbitra
