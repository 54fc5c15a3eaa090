/*
 * Converts 16-byte identifiers to and from text and raw bytes. Both readers build a local value
 * and hand it out only once the whole input is accepted, so a caller gets a complete identifier or
 * nothing.
 */
#include "core/support/Uuid.h"

#include "core/support/Text.h"

#include <QUuid>

#include <algorithm>

namespace taldo::core {

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Uuid out;
    std::size_t byte = 0;
    // The groups between hyphens have even lengths (8, 4, 4, 4 and 12), so a digit pair never
    // straddles a hyphen and i + 1 stays below 36.
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int hi = text::hexDigitValue(text[i]);
        const int lo = text::hexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // "7F" gives 7 * 16 + 15 = 127.
        out.bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::optional<Uuid> Uuid::fromBytes(std::span<const std::uint8_t> data)
{
    if (data.size() != 16)
        return std::nullopt;
    Uuid out;
    std::copy(data.begin(), data.end(), out.bytes.begin());
    return out;
}

Uuid Uuid::random()
{
    const QByteArray raw = QUuid::createUuid().toRfc4122();
    Uuid out;
    std::copy(raw.begin(), raw.end(), out.bytes.begin());
    return out;
}

std::string Uuid::toString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // These are byte indexes, not text positions: four bytes write eight digits, which puts
        // the first hyphen at position 8, where parse expects it.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

bool Uuid::isNil() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace taldo::core
