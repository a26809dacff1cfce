// libFuzzer target over the document text index's reader: the input is the index file beside
// the preferences, loaded at first use, then rewritten after a change.
//
// What counts as a finding:
// - any exception out of DocumentTextIndex (it documents none: a file it cannot read is
//   only derived data, rebuilt from the PDFs);
// - a sanitizer report, or a hang (libFuzzer's -timeout);
// - an entry that is not well formed: found under another path, found under two paths, its
//   text not white-space collapsed or longer than any extraction keeps, its lowered text not
//   text.toLower();
// - an entry that an extraction without text did not remove;
// - a rewritten index that a fresh reader does not read back to the same entries, with the
//   one that was put.
//
// The index's public API answers by (document id, path), so the candidates come from the
// input itself: every JSON object in it with a string "id" and "path".
//
// Built and run by tools/fuzz. Reproduce one input with
//   build-fuzz/tests/fuzz/fuzz_document_text_index <file>

#include "fuzzsupport.h"

#include "core/json.h"
#include "documents/documenttextindex.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QList>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace orbitra;

constexpr char target[] = "fuzz_document_text_index";
// Longer than any text an extraction keeps.
constexpr qsizetype maxTextLength = 200'000;

struct Candidate {
    QString id;
    QString path;
};

// Every object of the input, at any depth, with a string "id" and "path", read as the
// index reads its strings. Walked without recursion: the input may nest deeply.
QList<Candidate> candidates(std::string_view text)
{
    QList<Candidate> found;
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded())
        return found;
    std::vector<const Json *> pending{&root};
    while (!pending.empty()) {
        const Json *value = pending.back();
        pending.pop_back();
        if (value->is_object()) {
            const auto id = value->find("id");
            const auto path = value->find("path");
            if (id != value->end() && path != value->end() && id->is_string() && path->is_string())
                found.append({QString::fromStdString(id->get<std::string>()), QString::fromStdString(path->get<std::string>())});
        }
        if (value->is_structured()) {
            for (const Json &child : *value)
                pending.push_back(&child);
        }
    }
    return found;
}

struct Run {
    std::string_view input;

    [[noreturn]] void fail(const char *what, const std::string &detail) const
    {
        fuzz::fail(target, what, detail + "\ninput: " + fuzz::clipped(input));
    }

    template <typename Call>
    void guarded(const char *name, Call call) const
    {
        try {
            call();
        } catch (const std::exception &error) {
            fail("DocumentTextIndex threw", std::string(name) + ": " + error.what());
        } catch (...) {
            fail("DocumentTextIndex threw", std::string(name) + ": not a std::exception");
        }
    }

    // Until every extraction and write of the index has finished.
    void settle(DocumentTextIndex &index) const
    {
        guarded("waiting for the index", [&] {
            if (index.pending() == 0)
                return;
            QEventLoop loop;
            QObject::connect(&index, &DocumentTextIndex::idle, &loop, &QEventLoop::quit);
            loop.exec();
        });
    }

    // The entries found for the candidates (and the extra ones), each checked.
    QHash<QString, DocumentTextIndex::Entry> found(const DocumentTextIndex &index, const QList<Candidate> &all) const
    {
        QHash<QString, DocumentTextIndex::Entry> entries;
        for (const Candidate &candidate : all) {
            const DocumentTextIndex::Entry *entry = index.find(candidate.id, candidate.path);
            if (!entry)
                continue;
            const std::string where = "id " + fuzz::clipped(candidate.id, 200) + ", path " + fuzz::clipped(candidate.path, 200);
            if (entry->path != candidate.path)
                fail("an entry was found under another path", where + "\nentry path: " + fuzz::clipped(entry->path, 200));
            if (const auto other = entries.constFind(candidate.id); other != entries.cend() && other->path != entry->path)
                fail("one document has entries under two paths", where + "\nother path: " + fuzz::clipped(other->path, 200));
            if (entry->text != entry->text.simplified() || entry->text.size() > maxTextLength)
                fail("an entry's text is not white-space collapsed", where + "\ntext: " + fuzz::clipped(entry->text));
            if (entry->lowered != entry->text.toLower())
                fail("an entry's lowered text is not its text in lower case",
                     where + "\ntext: " + fuzz::clipped(entry->text) + "\nlowered: " + fuzz::clipped(entry->lowered));
            entries.insert(candidate.id, *entry);
        }
        return entries;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The index answers its extractions and writes on the thread it lives on.
    static int argc = 1;
    static char name[] = "fuzz_document_text_index";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::clearPrivateFolder();
    const Run run{std::string_view(reinterpret_cast<const char *>(data), size)};
    const QString file = fuzz::privateFolder() + QStringLiteral("/document-text.json");
    fuzz::writeFile(file, data, size);

    QList<Candidate> all = candidates(run.input);
    // A document whose file holds no text (no PDF there): extracting it removes its entry.
    const Candidate probe = all.isEmpty() ? Candidate{QStringLiteral("probe"), fuzz::privateFolder() + QStringLiteral("/none.pdf")}
                                          : Candidate{all.first().id, fuzz::privateFolder() + QStringLiteral("/none.pdf")};
    // A text put as an extraction would give it, from the input read as UTF-16 (lone
    // surrogates and all).
    QString putText(qsizetype(std::min<size_t>(size, 256) / 2), Qt::Uninitialized);
    std::memcpy(putText.data(), data, size_t(putText.size()) * sizeof(QChar));
    const Candidate put{QStringLiteral("fuzz-put"), QStringLiteral("/vault/fuzz-put.pdf")};

    QHash<QString, DocumentTextIndex::Entry> first;
    {
        DocumentTextIndex index(file);
        run.guarded("index", [&] { index.index(probe.id, probe.path); });  // reads the file first
        run.found(index, all);
        run.settle(index);
        if (index.find(probe.id, probe.path) || (!all.isEmpty() && index.find(all.first().id, all.first().path)))
            run.fail("an extraction without text left the document's entry", "id " + fuzz::clipped(probe.id, 200));
        run.guarded("put", [&] { index.put(put.id, put.path, putText); });
        run.settle(index);
        all.append(put);
        first = run.found(index, all);
        const DocumentTextIndex::Entry *entry = index.find(put.id, put.path);
        if (!entry || entry->text != putText.simplified())
            run.fail("a text that was put is not in the index", "text: " + fuzz::clipped(putText));
    }

    // The rewritten file, read by a fresh index, holds what the first one had.
    DocumentTextIndex fresh(file);
    run.guarded("index", [&] { fresh.index(QStringLiteral("fuzz-other"), probe.path); });
    // The file is read in the background: what it held is known once the index is idle.
    run.settle(fresh);
    const QHash<QString, DocumentTextIndex::Entry> again = run.found(fresh, all);
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        const auto back = again.constFind(it.key());
        // Written as UTF-8 and read with QString::fromUtf8, as the index reads its texts: a
        // lone surrogate comes back as U+FFFD and a leading U+FEFF is dropped, so white space
        // after it is collapsed away too.
        const QString text = QString::fromUtf8(it->text.toUtf8()).simplified();
        if (back == again.cend() || back->path != it->path || back->text != text)
            run.fail("the rewritten index does not read back",
                     "id " + fuzz::clipped(it.key(), 200) + "\nwritten: " + fuzz::clipped(it->text)
                         + "\nread back: " + (back == again.cend() ? std::string("(none)") : fuzz::clipped(back->text))
                         + "\nfile: " + fuzz::clipped(fuzz::readFile(file).toStdString()));
    }
    if (again.size() != first.size())
        run.fail("the rewritten index holds entries the first one did not", fuzz::clipped(fuzz::readFile(file).toStdString()));
    return 0;
}
