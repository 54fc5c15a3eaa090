#include "core/import/ZWOImporter.h"

#include "core/import/ZWOReader.h"
#include "core/structure/StructureValidator.h"
#include "core/support/Text.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace taldo::core {

ImportedWorkout ZWOImporter::parse(std::span<const std::uint8_t> data)
{
    ZWOReader reader;
    // QXmlStreamReader resolves no external entity, loads no external DTD and
    // caps entity expansion; namespace processing is off so names stay as written.
    QXmlStreamReader xml(QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()),
                                                 static_cast<qsizetype>(data.size())));
    xml.setNamespaceProcessing(false);
    bool aborted = false;
    while (!xml.atEnd() && !aborted) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ZWOReader::Attributes attributes;
            for (const auto &a : xml.attributes())
                attributes.emplace_back(a.qualifiedName().toString().toStdString(), a.value().toString().toStdString());
            reader.startElement(xml.qualifiedName().toString().toStdString(), attributes);
            break;
        }
        case QXmlStreamReader::Characters:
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
            throw StructureError("solo se admiten entrenamientos de bicicleta (el archivo es de tipo '" + type + "')");
    }
    if (reader.items().empty())
        throw StructureError("el archivo ZWO no contiene pasos de entrenamiento");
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
