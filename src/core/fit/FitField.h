#pragma once

#include "core/fit/FitBaseType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace taldo::core {

// One field of one FIT message. A field reads only the value member of its
// type: `number` (already in FIT units and scale) for the numeric types,
// `text` for string, `raw` for byte. `fixedSize` sizes string and byte fields.
struct FitField {
    std::uint8_t num = 0;
    FitBaseType type = FitBaseType::uint8;
    std::optional<double> number;
    std::optional<std::string> text;
    std::optional<std::vector<std::uint8_t>> raw;
    std::optional<std::int64_t> fixedSize;

    static FitField numeric(std::uint8_t num, FitBaseType type, std::optional<double> value)
    {
        return {num, type, value, std::nullopt, std::nullopt, std::nullopt};
    }
    static FitField string(std::uint8_t num, std::string text, std::int64_t size)
    {
        return {num, FitBaseType::string, std::nullopt, std::move(text), std::nullopt, size};
    }
    static FitField bytes(std::uint8_t num, std::vector<std::uint8_t> raw, std::int64_t size)
    {
        return {num, FitBaseType::byte, std::nullopt, std::nullopt, std::move(raw), size};
    }
    friend bool operator==(const FitField &, const FitField &) = default;
};

// One developer field of one message: one of the numeric types, written
// like a FitField number of that type.
struct FitDevField {
    std::uint8_t num = 0;
    FitBaseType type = FitBaseType::uint8;
    std::optional<double> value;
    std::uint8_t index = 0;
    friend bool operator==(const FitDevField &, const FitDevField &) = default;
};

} // namespace taldo::core
