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
// depth-2 `workout` element into steps. Past the item limit the workout is
// refused whatever follows, so further blocks are only counted, for the
// refusal to state how many there are. Element and attribute names are
// compared lowercased. The first error is kept; the driver stops the parser
// when an event returns false.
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

    // False when the parse must stop (nested too deep, or a block's notes
    // longer than a step may carry). The attributes are asked for only for
    // the elements that use them.
    bool startElement(std::string_view name, const std::function<Attributes()> &attributes);
    // True while character data is kept (inside a used header element).
    bool collectsText() const { return m_headerKey.has_value(); }
    void characters(std::string_view text);
    // False when the parse must stop (a block could not be converted).
    bool endElement(std::string_view name);
    void parseError();

    const std::vector<LocalItem> &items() const { return m_items; }
    // The recognised blocks, also those past the item limit that were only counted.
    std::int64_t blockCount() const { return m_blocks; }
    const std::map<std::string, std::string> &fields() const { return m_fields; }
    const std::optional<StructureError> &failure() const { return m_failure; }
    // The structure check's error for the blocks read when the parse stopped
    // at notes too long for a step; it comes after the reading errors.
    const std::optional<StructureError> &refusal() const { return m_refusal; }

    // Turns one finished block into items; throws StructureError.
    void append(const Pending &block);

    // The attribute as a finite number; nothing when absent. Throws when present but not a number.
    static std::optional<double> number(const AttributeMap &attrs, const std::string &attribute,
                                        const std::string &element);
    static double required(const AttributeMap &attrs, const std::string &attribute, const std::string &element);
    static std::optional<CadenceRange> cadence(const AttributeMap &attrs, const std::string &element);

private:
    void refuseLongNotes();

    std::vector<LocalItem> m_items;
    std::int64_t m_blocks = 0;
    std::map<std::string, std::string> m_fields;
    std::optional<StructureError> m_failure;
    std::optional<StructureError> m_refusal;
    std::int64_t m_depth = 0;
    bool m_inWorkout = false;
    std::optional<std::string> m_headerKey;
    std::string m_text;
    std::optional<Pending> m_pending;
};

} // namespace taldo::core
