/*
 * Turns the document text index into JSON bytes and back. Reading is all or nothing: a wrong
 * format mark, a missing key, a wrong type or a negative page count gives none, which makes
 * DocumentTextIndex rebuild from the documents. The lower-cased text is not stored but derived
 * again on parsing.
 */
#include "documents/documenttextfile.h"

#include "core/json.h"
#include "core/jsonform.h"
#include "core/payload.h"
#include "platform/regularfile.h"

#include <QFile>

#include <string_view>

namespace orbitra {

namespace {

constexpr char formatName[] = "orbitra-document-text 1";

}  // namespace

QString collapsedDocumentText(const QString &text)
{
    QString out = text.simplified();
    // Measured after collapsing, so runs of white space do not use up the limit.
    if (out.size() > documentTextLimit)
        out.truncate(documentTextLimit);
    return out;
}

std::optional<DocumentTexts> parseDocumentTextIndex(QByteArrayView bytes)
{
    try {
        // The payload's parser: its nesting limit keeps a hostile file from costing stack.
        const Json root = parseJsonText(std::string_view(bytes.data(), size_t(bytes.size())));
        if (!root.is_object() || root.value("format", std::string()) != formatName)
            return std::nullopt;
        DocumentTexts texts;
        for (const Json &item : root.at("documents")) {
            const QString text = collapsedDocumentText(fromStd(item.at("text").get<std::string>()));
            DocumentTextEntry entry{fromStd(item.at("path").get<std::string>()), text, text.toLower()};
            if (const auto pages = item.find("scanPages"); pages != item.end()) {
                const int count = pages->get<int>();
                if (count < 0)
                    return std::nullopt;
                entry.scanPages = count;
            }
            // A repeated id replaces the earlier entry, so the last one in the file wins.
            texts.insert(fromStd(item.at("id").get<std::string>()), std::move(entry));
        }
        // An empty list still gives a value, so it does not cause a rebuild as none does.
        return texts;
    } catch (const Json::exception &) {
    } catch (const RecordError &) {
    }
    return std::nullopt;
}

std::optional<DocumentTexts> readDocumentTextIndex(const QString &path)
{
    QFile file;
    if (!openRegularFile(path, file).isEmpty())
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so a partial read shows only here.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parseDocumentTextIndex(bytes);
}

QByteArray encodeDocumentTextIndex(const DocumentTexts &texts)
{
    Json documents = Json::array();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        Json document = {{"id", toStd(it.key())}, {"path", toStd(it->path)}, {"text", toStd(it->text)}};
        // Tests presence, not the number: a count of 0 is written, and only entries without one
        // omit the key.
        if (it->scanPages)
            document["scanPages"] = *it->scanPages;
        documents.push_back(std::move(document));
    }
    const Json root = {{"format", formatName}, {"documents", documents}};
    // dump() throws on text that is not valid UTF-8; scheduleWrite() catches this.
    return QByteArray::fromStdString(root.dump());
}

}  // namespace orbitra
