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
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>

#include <sched.h>
#include <sys/resource.h>

namespace orbitra {

DocumentTextIndex::DocumentTextIndex(QString filePath, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath)),
      m_scanReader(QCoreApplication::applicationDirPath() + QStringLiteral("/orbitra-scan-reader"))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("document text"));
}

DocumentTextIndex::~DocumentTextIndex()
{
    if (m_scanProcess) {
        m_scanProcess->disconnect(this);
        m_scanProcess->kill();
        m_scanProcess->waitForFinished(1000);
    }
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
    if (!m_rebuild && m_applied.isSharedWith(documents) && m_appliedWithScans == m_readScans)
        return;
    m_applied = documents;
    m_appliedWithScans = m_readScans;
    QSet<QString> ids;
    for (const OrbitraDocument &document : documents) {
        ids.insert(document.id);
        // What was read since the start (while the file was read) is not read again.
        if (m_rebuild && document.managed && !find(document.id, document.path)) {
            index(document.id, document.path);
        } else if (m_readScans && document.managed && !find(document.id, document.path)
                   && (documentIsImage(document.path) || documentExtension(document.path) == QLatin1String("PDF"))
                   && !m_scansAsked.contains(document.id + QLatin1Char(' ') + document.path)) {
            // Never read, or read before scans were: a PDF's own text first, then the scan.
            index(document.id, document.path);
        }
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
            } else if (m_readScans && (documentIsImage(path) || documentLooksLikePdf(path))) {
                // The entry read before (if any) stays until the scan's words replace it.
                queueScan(id, path);
                finishOne();
                return;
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

void DocumentTextIndex::setReadScans(bool on)
{
    if (on == m_readScans)
        return;
    m_readScans = on;
    if (!on)
        dropScans();
}

void DocumentTextIndex::queueScan(const QString &id, const QString &path)
{
    m_scansAsked.insert(id + QLatin1Char(' ') + path);
    ++m_pending;
    m_scans.append({id, path});
    startNextScan();
}

void DocumentTextIndex::startNextScan()
{
    if (m_scanProcess || m_scans.isEmpty())
        return;
    const Scan scan = m_scans.takeFirst();
    auto *process = new QProcess(this);
    m_scanProcess = process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The recogniser would otherwise take every core.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier([] {
        // Only when nothing else wants the processor.
        setpriority(PRIO_PROCESS, 0, 19);
        sched_param parameters{};
        sched_setscheduler(0, SCHED_IDLE, &parameters);
    });
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, [process] { process->kill(); });
    const auto done = [this, process, scan](const QString &failure) {
        if (m_scanProcess != process)
            return;
        m_scanProcess = nullptr;
        process->deleteLater();
        if (!failure.isEmpty()) {
            qWarning("Orbitra skipped reading the text of a scanned document: %s", qPrintable(failure));
            // Not tried again at every start: relinking the file, or a rebuilt index, asks again.
            takeScan(scan.id, scan.path, 0, QString());
        } else {
            const QJsonObject answer = QJsonDocument::fromJson(process->readAllStandardOutput()).object();
            takeScan(scan.id, scan.path, std::max(0, answer.value(QStringLiteral("pages")).toInt()),
                     answer.value(QStringLiteral("text")).toString());
        }
        finishOne();
        startNextScan();
    };
    connect(process, &QProcess::errorOccurred, this, [process, done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(QStringLiteral("the scan reader could not start (%1)").arg(process->errorString()));
    });
    connect(process, &QProcess::finished, this, [process, limit, done](int code, QProcess::ExitStatus status) {
        if (status == QProcess::CrashExit)
            done(limit->isActive() ? QStringLiteral("the scan reader stopped") : QStringLiteral("it took too long"));
        else if (code != 0)
            done(QString::fromUtf8(process->readAllStandardError()).trimmed().left(200));
        else
            done(QString());
    });
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(m_scanReader, {scan.path});
    limit->start(m_scanTimeLimit);
}

void DocumentTextIndex::takeScan(const QString &id, const QString &path, int pages, const QString &text)
{
    if (m_load != Load::Done)
        m_changedWhileReading.insert(id);
    const QString kept = collapsedDocumentText(text);
    m_entries.insert(id, {path, kept, kept.toLower(), kept.isEmpty() ? 0 : pages});
    emit changed();
    scheduleWrite();
}

void DocumentTextIndex::dropScans()
{
    const bool dropped = !m_scans.isEmpty() || m_scanProcess;
    m_pending -= int(m_scans.size());
    m_scans.clear();
    m_scansAsked.clear();
    if (QProcess *process = std::exchange(m_scanProcess, nullptr)) {
        process->disconnect(this);
        // Gone once the system has ended it.
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
        --m_pending;
    }
    if (dropped && m_pending == 0)
        emit idle();
}

void DocumentTextIndex::reset()
{
    dropScans();
    m_applied.clear();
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
