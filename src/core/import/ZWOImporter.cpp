#include "core/import/ZWOImporter.h"

#include "core/import/ZWOReader.h"
#include "core/structure/StructureValidator.h"
#include "core/support/RecordCoding.h"
#include "core/support/Text.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace taldo::core {

namespace {

// True when the document holds a document type with an internal subset. The
// parser would process its declarations (entities, parameter entities
// expanded in place without any bound on their total, default attributes),
// and it takes a document type even inside or after the root element, so the
// whole text is searched, past comments, CDATA sections and processing
// instructions. Only the markup characters matter, so the text is scanned as
// bytes (UTF-16 and UTF-32 files are first decoded).
bool hasInternalSubset(std::span<const std::uint8_t> data)
{
    const QByteArrayView raw(data.data(), static_cast<qsizetype>(data.size()));
    QByteArray decoded;
    std::string_view s(reinterpret_cast<const char *>(data.data()), data.size());
    if (const auto encoding = QStringConverter::encodingForData(raw, u'<');
        encoding && *encoding != QStringConverter::Utf8 && *encoding != QStringConverter::Latin1) {
        decoded = QString(QStringDecoder(*encoding).decode(raw)).toLatin1();
        s = std::string_view(decoded.constData(), static_cast<std::size_t>(decoded.size()));
    }
    constexpr std::pair<std::string_view, std::string_view> skipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    std::size_t at = s.find('<');
    while (at != std::string_view::npos) {
        const std::string_view rest = s.substr(at);
        const auto skip = std::find_if(std::begin(skipped), std::end(skipped),
                                       [&](const auto &open) { return rest.starts_with(open.first); });
        if (skip != std::end(skipped)) {
            at = s.find(skip->second, at + skip->first.size());
            if (at == std::string_view::npos)
                return false;
            at = s.find('<', at + skip->second.size());
            continue;
        }
        if (rest.starts_with("<!DOCTYPE")) {
            char quote = 0;
            for (at += 9; at < s.size(); ++at) {
                const char c = s[at];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    return true;
                } else if (c == '>') {
                    break;
                }
            }
            if (at >= s.size())
                return false;
        }
        at = s.find('<', at + 1);
    }
    return false;
}

} // namespace

ImportedWorkout ZWOImporter::parse(std::span<const std::uint8_t> data)
{
    if (hasInternalSubset(data))
        throw StructureError("el archivo ZWO no es un XML válido");
    ZWOReader reader;
    // QXmlStreamReader resolves no external entity and loads no external DTD;
    // with no DTD declarations left, only the predefined entities and
    // character references expand. Namespace processing is off so names
    // stay as written. The document is handed over in pieces, which the
    // parser reads exactly as the whole, so that it never decodes more than
    // a piece of it at a time.
    QXmlStreamReader xml;
    xml.setNamespaceProcessing(false);
    constexpr std::size_t piece = 64 * 1024;
    std::size_t fed = 0;
    const auto feed = [&] {
        const std::size_t n = std::min(piece, data.size() - fed);
        xml.addData(QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()) + fed, static_cast<qsizetype>(n)));
        fed += n;
    };
    feed();
    bool aborted = false;
    while (!aborted) {
        if (xml.atEnd()) {
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < data.size()) {
                feed();
                continue;
            }
            break;
        }
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            aborted = !reader.startElement(xml.qualifiedName().toString().toStdString(), [&] {
                ZWOReader::Attributes attributes;
                for (const auto &a : xml.attributes())
                    attributes.emplace_back(a.qualifiedName().toString().toStdString(), a.value().toString().toStdString());
                return attributes;
            });
            break;
        case QXmlStreamReader::Characters:
            if (reader.collectsText())
                reader.characters(xml.text().toString().toStdString());
            break;
        case QXmlStreamReader::EndElement:
            aborted = !reader.endElement(xml.qualifiedName().toString().toStdString());
            break;
        default: break;
        }
    }
    if (!aborted && xml.hasError())
        reader.parseError();

    if (reader.failure())
        throw *reader.failure();
    if (const auto sport = reader.fields().find("sporttype"); sport != reader.fields().end()) {
        const std::string type = text::lowercased(sport->second);
        if (!type.empty() && type != "bike")
            throw StructureError("solo se admiten entrenamientos de bicicleta (el archivo es de tipo '" +
                                 text::excerpt(type) + "')");
    }
    if (reader.items().empty())
        throw StructureError("el archivo ZWO no contiene pasos de entrenamiento");
    if (reader.refusal())
        throw *reader.refusal();
    StructureValidator::validateItemCount(reader.blockCount());
    LocalStructure structure{reader.items()};
    StructureValidator::validate(structure);

    const auto &fields = reader.fields();
    const auto name = fields.find("name");
    const auto description = fields.find("description");
    return ImportedWorkout{name != fields.end() && !name->second.empty() ? name->second : "Entrenamiento ZWO",
                           description != fields.end() ? description->second : std::string(), std::move(structure),
                           WorkoutOrigin::zwo};
}

} // namespace taldo::core
