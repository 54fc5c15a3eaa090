// A whole journal file: reading it gives the events of its lines in order,
// damaged lines counted, blank lines dropped, exactly as decoding each line
// alone does, also in a journal large enough to be decoded in parallel
// ranges whose ends fall inside copies of the input.

#include "Fuzz.h"

#include "store/JournalLine.h"
#include "store/JournalReader.h"

using namespace taldo;
using namespace taldo::store;

namespace {

JournalContents lineByLine(std::string_view bytes)
{
    JournalContents out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        if (end > start) {
            if (auto event = JournalLine::decode(bytes.substr(start, end - start)))
                out.events.push_back(std::move(*event));
            else
                ++out.damagedLines;
        }
        start = end + 1;
    }
    return out;
}

bool same(const JournalContents &a, const JournalContents &b)
{
    return a.events == b.events && a.damagedLines == b.damagedLines;
}

// Past this size the reader splits the file between threads.
constexpr std::size_t parallelFrom = 1 << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = fuzz::text({data, size});
    FUZZ_CHECK(same(JournalReader::parse(bytes), lineByLine(bytes)));
    if (size == 0)
        return 0;

    // Damaged lines past the parallel size, with a copy of the input as a
    // line block across every place where the reader may end a range (a
    // quarter, a third or half of the file, whatever the number of threads).
    // The filler lines are long and fail at their checksum digits: they cost
    // little to read.
    const std::string block = std::string(bytes) + "\n";
    const std::string filler = std::string(4086, 'x') + ",zzzzzzzz\n";
    std::string big;
    while (big.size() < parallelFrom + 12 * block.size())
        big += filler;
    const std::size_t total = big.size();
    const std::size_t into = data[0] * 31u % block.size();
    for (const std::size_t at : {total / 4, total / 3, total / 2, total * 2 / 3, total * 3 / 4}) {
        big[at - into - 1] = '\n';
        big.replace(at - into, block.size(), block);
    }
    FUZZ_CHECK(same(JournalReader::parse(big), lineByLine(big)));
    return 0;
}
