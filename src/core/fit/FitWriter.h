#pragma once

#include "core/fit/FitField.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace taldo::core {

// The record layer of one FIT file: takes one message at a time, writes a
// definition record whenever the message's layout is not the one in force
// for its local number, then the data record; `bytes` wraps the records in
// the 14-byte header and the file CRC. Only normal record headers and
// little-endian definitions are written. Values are rounded half up and
// clamped to their type; absent or non-finite numbers become the type's
// invalid value. It never fails: lists beyond 255 entries keep their first
// 255, sizes are held to 0...255.
struct FitWriter {
    std::vector<std::uint8_t> records;
    // The layout key each local number (0...15) is currently defined with.
    std::map<std::int64_t, std::string> layoutByLocal;
    // The local number each layout key ever defined was last given.
    std::map<std::string, std::int64_t> localByLayout;
    // How many layout keys have been numbered for the first time.
    std::int64_t layoutCount = 0;

    void message(std::int64_t global, const std::vector<FitField> &fields, const std::vector<FitDevField> &dev = {});

    // The whole file: header (protocol 2.0 or 1.0), records, file CRC.
    std::vector<std::uint8_t> bytes(bool protocol2) const &;
    // The same, built in the records' own buffer: no second copy of a large file.
    std::vector<std::uint8_t> bytes(bool protocol2) &&;

    // Size of a field as written: numeric types by type; strings the text's
    // bytes plus the terminating zero (at most 255) unless fixed; byte fields
    // the raw length (1 when absent) unless fixed.
    static int fieldSize(const FitField &field);

    // The text that identifies a definition exactly, for example
    // "20|253:uint32:4,7:uint16:2|0.3:1".
    static std::string layoutKey(std::int64_t global, const std::vector<FitField> &fields,
                                 const std::vector<FitDevField> &dev);

    friend bool operator==(const FitWriter &a, const FitWriter &b)
    {
        return a.records == b.records && a.layoutByLocal == b.layoutByLocal && a.localByLayout == b.localByLayout &&
               a.layoutCount == b.layoutCount;
    }

private:
    void writeData(std::int64_t local, const std::vector<FitField> &fields, std::size_t n,
                   const std::vector<FitDevField> &dev, std::size_t d);

    // The shape (global, field numbers, types and sizes, developer fields) of
    // the last message and its local number: the next message of the same
    // shape, the common case of one record after another, needs neither its
    // layout key nor a lookup, since the definition in force is its own.
    std::vector<std::uint32_t> m_lastShape;
    std::vector<std::uint32_t> m_shape;
    std::int64_t m_lastLocal = -1;
};

} // namespace taldo::core
