// One journal line: decoding gives an event or nothing, never an exception;
// an event read back from its own line is the same event, written the same
// way again. The first byte chooses whether the rest is taken as a whole line
// or as the JSON of one, given its comma and right CRC, so that mutations of
// the JSON get past the checksum.

#include "Fuzz.h"

#include "store/Crc32.h"
#include "store/JournalLine.h"

#include <cinttypes>

using namespace taldo;
using namespace taldo::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input input(data, size);
    const bool withCrc = input.u8() % 2;
    const auto rest = input.rest();
    std::string line(fuzz::text(rest));
    if (withCrc) {
        char crc[16];
        std::snprintf(crc, sizeof crc, ",%08" PRIx32, CRC32::checksum(rest));
        line += crc;
    }
    const auto event = JournalLine::decode(line);
    FUZZ_CHECK(JournalLine::decode(fuzz::Bytes(line.begin(), line.end())) == event);
    if (!event)
        return 0;
    const std::string written = JournalLine::encode(*event);
    FUZZ_CHECK(written.ends_with('\n') && written.find('\n') == written.size() - 1);
    const auto back = JournalLine::decode(std::string_view(written).substr(0, written.size() - 1));
    FUZZ_CHECK(back == event);
    FUZZ_CHECK(JournalLine::encode(*back) == written);
    return 0;
}
