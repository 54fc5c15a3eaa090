// The FIT container walk and the ride distance read on it: the walk hands
// over, in file order and without overlap, exactly the bytes each definition
// declares, all inside the data; the distance is the sum of the session
// messages' total_distance handed over before any damage; bytes after the
// file's CRC change nothing.

#include "FitFile.h"

#include "core/fit/FitContainer.h"
#include "core/fit/FitSessionReader.h"
#include "core/structure/StructureError.h"

using namespace taldo;
using namespace taldo::core;

namespace {

struct Walk {
    std::vector<std::pair<std::size_t, std::size_t>> messages; // offset into the file and size
    std::optional<double> distance;
    bool failed = false;
    friend bool operator==(const Walk &, const Walk &) = default;
};

Walk walk(const fuzz::Bytes &file)
{
    Walk out;
    try {
        FitContainer::forEach(file, [&](const FitContainer::Definition &def, std::span<const std::uint8_t> bytes) {
            std::size_t declared = static_cast<std::size_t>(def.devSize);
            for (const auto &f : def.fields)
                declared += static_cast<std::size_t>(f.size);
            FUZZ_CHECK(bytes.size() == declared);
            // Each message follows the previous one and its own header byte.
            const auto offset = static_cast<std::size_t>(bytes.data() - file.data());
            const std::size_t next =
                out.messages.empty() ? file.at(0) + 1 : out.messages.back().first + out.messages.back().second + 1;
            FUZZ_CHECK(offset >= next && offset + bytes.size() <= file.size() - 2);
            out.messages.emplace_back(offset, bytes.size());
            if (def.global != 18)
                return;
            std::size_t at = 0;
            for (const auto &f : def.fields) {
                if (f.num == 9)
                    if (const auto v = FitContainer::unsigned_(bytes.subspan(at, static_cast<std::size_t>(f.size)), def.bigEndian))
                        out.distance = out.distance.value_or(0) + *v / 100.0;
                at += static_cast<std::size_t>(f.size);
            }
        });
    } catch (const StructureError &) {
        out.failed = true;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Bytes file = fuzz::fitFile({data, size});
    const Walk first = walk(file);
    FUZZ_CHECK(FitSessionReader::totalDistance_m(file) == first.distance);
    if (first.distance)
        FUZZ_CHECK(*first.distance >= 0);
    if (fuzz::hasWholeData(file)) {
        file.insert(file.end(), {0x0E, 0x10, 0x40, 0x00});
        FUZZ_CHECK(walk(file) == first);
    }
    return 0;
}
