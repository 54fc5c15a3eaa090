#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace taldo::core {

// A 16-byte identifier. Its text is the 36-character hyphenated form, read in
// either letter case and written in upper case.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static std::optional<Uuid> parse(std::string_view text);
    static std::optional<Uuid> fromBytes(std::span<const std::uint8_t> data);
    // A random (version 4) identifier.
    static Uuid random();

    std::string toString() const;
    bool isNil() const;

    friend auto operator<=>(const Uuid &, const Uuid &) = default;
    friend bool operator==(const Uuid &, const Uuid &) = default;
};

} // namespace taldo::core
