/*
 * Keeps the text of PDFs in a hash keyed by document id and mirrors it to a JSON file. PDF reading
 * and file writing run as jobs on a one-thread pool; they work on copies of what they need, and
 * their continuations come back to this object's thread, where the hash is changed without a lock.
 * A finished extraction changes the hash, emits changed() and queues a write. m_pending counts
 * extractions and writes together, and idle() follows when it falls to zero.
 */
#include "search/documenttextindex.h"

#include "core/json.h"
#include "core/store.h"
#include "documents/documentfiles.h"
#include "platform/atomicfile.h"
#include "platform/filepreferencestore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>

namespace orbitra {

namespace {

// Written at the root of the file and compared in load(): a file with another string is discarded
// and the texts are extracted again, so changing this forces a rebuild.
constexpr char formatName[] = "orbitra-document-text 1";

// A text per document, so that a huge scan cannot make the index itself huge.
constexpr qsizetype maxTextLength = 200'000;

QString collapsed(const QString &text)
{
    // Runs of white space shrink to one space before the cut, so "a \n b" counts as the three
    // characters of "a b" towards the limit.
    QString out = text.simplified();
    if (out.size() > maxTextLength)
        out.truncate(maxTextLength);
    return out;
}

}  // namespace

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
    // An entry read from another path counts as absent, so a relinked document does not show its
    // old file's words. The pointer leads into the hash and holds only until the hash next
    // changes; copy the entry to keep it.
    const auto found = m_entries.constFind(id);
    return found != m_entries.cend() && found->path == path ? &*found : nullptr;
}

std::optional<QString> DocumentTextIndex::extractPdfText(const QString &path)
{
    // A file with a .pdf name but no PDF inside is never handed to the PDF library.
    if (!documentLooksLikePdf(path))
        return std::nullopt;
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return std::nullopt;
    QString text;
    // Stops reading pages once the limit is reached; the page that crosses it is added whole and
    // collapsed() cuts the excess. The space after each page keeps its last word apart from the
    // next page's first.
    for (int page = 0; page < document.pageCount() && text.size() < maxTextLength; ++page) {
        text += document.getAllText(page).text();
        text += QLatin1Char(' ');
    }
    text = collapsed(text);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void DocumentTextIndex::load()
{
    // Set before anything can fail, so a missing or broken file is tried once and not at every
    // call. The failure is left in m_rebuild for follow() to act on.
    m_loaded = true;
    m_entries.clear();
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_rebuild = true;
        return;
    }
    try {
        // A syntax error, a missing key or a value of the wrong type throws, so one bad item
        // discards the whole file, not just itself.
        const Json root = Json::parse(file.readAll().toStdString());
        if (root.value("format", std::string()) != formatName)
            throw std::runtime_error("unknown format");
        for (const Json &item : root.at("documents")) {
            const QString text = collapsed(QString::fromStdString(item.at("text").get<std::string>()));
            m_entries.insert(QString::fromStdString(item.at("id").get<std::string>()),
                             {QString::fromStdString(item.at("path").get<std::string>()), text, text.toLower()});
        }
    } catch (const std::exception &) {
        // Only derived data: read every PDF again.
        m_entries.clear();
        m_rebuild = true;
    }
}

void DocumentTextIndex::follow(const OrbitraStore &store)
{
    if (!m_loaded)
        load();
    QSet<QString> ids;
    for (const OrbitraDocument &document : store.documents()) {
        ids.insert(document.id);
        if (m_rebuild && document.managed)
            index(document.id, document.path);
    }
    // The extractions queued above finish later, so follow() returns before their texts exist.
    // Clearing the flag keeps the next call from queuing them all again.
    m_rebuild = false;
    // Text of a deleted document does not outlive it.
    const qsizetype before = m_entries.size();
    m_entries.removeIf([&ids](QHash<QString, Entry>::iterator entry) { return !ids.contains(entry.key()); });
    if (m_entries.size() != before)
        scheduleWrite();
}

void DocumentTextIndex::index(const QString &id, const QString &path)
{
    // Loading has to come first: load() empties the hash, so a load after this extraction would
    // throw away its result.
    if (!m_loaded)
        load();
    ++m_pending;
    QtConcurrent::run(&m_pool, [path] { return extractPdfText(path); })
        .then(this, [this, id, path](const std::optional<QString> &text) {
            if (text) {
                m_entries.insert(id, {path, *text, text->toLower()});
            } else if (m_entries.contains(id)) {
                // A file that no longer yields text also loses the entry it had, so old words stop
                // matching.
                m_entries.remove(id);
            } else {
                finishOne();
                return;
            }
            emit changed();
            // The write is counted before this extraction is counted off: m_pending goes 1, 2, 1,
            // and idle() does not fire between the two.
            scheduleWrite();
            finishOne();
        });
}

void DocumentTextIndex::reset()
{
    m_entries.clear();
    m_loaded = false;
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
    m_loaded = true;
    const QString kept = collapsed(text);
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
        // Lowered before the hash is copied, so a change made after this point queues a write of
        // its own.
        m_writeQueued = false;
        Json documents = Json::array();
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            documents.push_back({{"id", it.key().toStdString()}, {"path", it->path.toStdString()}, {"text", it->text.toStdString()}});
        QtConcurrent::run(&m_pool, [path = m_filePath, documents = std::move(documents)] {
            const Json root = {{"format", formatName}, {"documents", documents}};
            makePrivateFolder(QFileInfo(path).absolutePath());
            return writeFileAtomically(path, {QByteArray::fromStdString(root.dump())});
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
