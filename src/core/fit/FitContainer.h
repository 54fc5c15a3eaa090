#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace taldo::core {

// Walks the records of a FIT file: checks the header and the file CRC, keeps
// the definitions it meets and hands every data message with its definition
// to a body. It knows nothing of the profile. Failures are StructureError.
namespace FitContainer {

struct FieldDef {
    std::int64_t num = 0;
    std::int64_t size = 0;
    friend bool operator==(const FieldDef &, const FieldDef &) = default;
};

// The layout of one local message type.
struct Definition {
    std::int64_t global = 0;
    bool bigEndian = false;
    std::vector<FieldDef> fields; // native fields, in definition order
    std::int64_t devSize = 0;     // total bytes of the developer fields
    friend bool operator==(const Definition &, const Definition &) = default;
};

// The body gets exactly the message's bytes: native fields, then developer fields.
using Body = std::function<void(const Definition &, std::span<const std::uint8_t>)>;

void forEach(std::span<const std::uint8_t> data, const Body &body);

// The value of a 1-, 2- or 4-byte unsigned field; nothing for other sizes
// and for the invalid value (every byte 0xFF).
std::optional<std::uint32_t> unsigned_(std::span<const std::uint8_t> bytes, bool bigEndian);

} // namespace FitContainer
} // namespace taldo::core
