#pragma once

#include "core/structure/LocalStructure.h"
#include "core/structure/StructureError.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::core {

// The event handler of one ZWO parse: takes the XML parser's element, text
// and error events, collects the header fields (depth 2) and turns every
// recognised block inside a depth-2 `workout` element into steps. Element
// and attribute names are compared lowercased. The first error is kept; the
// driver stops the parser when an event returns false.
class ZWOReader {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    using AttributeMap = std::map<std::string, std::string>;

    struct Pending {
        std::string name;
        AttributeMap attrs;
        std::vector<std::string> notes;
    };

    // The seven block names, lowercased.
    static const std::vector<std::string_view> &blocks();

    void startElement(std::string_view name, const Attributes &attributes);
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
