#pragma once

#include "core/structure/LocalStructure.h"
#include "core/structure/StructureError.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::core {

// The event handler of one ZWO parse: takes the XML parser's element, text
// and error events, collects the header fields it uses (name, description
// and sport type, at depth 2) and turns every recognised block inside a
// depth-2 `workout` element into steps, stopping at the first block past the
// item limit. Element and attribute names are compared lowercased. The first
// error is kept; the driver stops the parser when an event returns false.
class ZWOReader {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    using AttributeMap = std::map<std::string, std::string>;

    struct Pending {
        std::string name;
        AttributeMap attrs;
        // The messages of its text events joined with " · "; absent when none.
        std::optional<std::string> notes;
        std::size_t noteCodePoints = 0;
    };

    // The seven block names, lowercased.
    static const std::vector<std::string_view> &blocks();

    // A ZWO file nests four levels. The XML parser keeps hundreds of bytes
    // for every open element, so a document nested deeper than this is
    // refused as not valid XML rather than held in memory.
    static constexpr std::int64_t maxDepth = 256;

    // False when the parse must stop (nested too deep). The attributes are
    // asked for only for the elements that use them.
    bool startElement(std::string_view name, const std::function<Attributes()> &attributes);
    // True while character data is kept (inside a used header element).
    bool collectsText() const { return m_headerKey.has_value(); }
    void characters(std::string_view text);
    // False when the parse must stop (a block could not be converted).
    bool endElement(std::string_view name);
    void parseError();

    const std::vector<LocalItem> &items() const { return m_items; }
    const std::map<std::string, std::string> &fields() const { return m_fields; }
    const std::optional<StructureError> &failure() const { return m_failure; }

    // Turns one finished block into items; throws StructureError.
    void append(const Pending &block);

    // The attribute as a finite number; nothing when absent. Throws when present but not a number.
    static std::optional<double> number(const AttributeMap &attrs, const std::string &attribute,
                                        const std::string &element);
    static double required(const AttributeMap &attrs, const std::string &attribute, const std::string &element);
    static std::optional<CadenceRange> cadence(const AttributeMap &attrs, const std::string &element);

private:
    std::vector<LocalItem> m_items;
    std::map<std::string, std::string> m_fields;
    std::optional<StructureError> m_failure;
    std::int64_t m_depth = 0;
    bool m_inWorkout = false;
    std::optional<std::string> m_headerKey;
    std::string m_text;
    std::optional<Pending> m_pending;
};

} // namespace taldo::core
