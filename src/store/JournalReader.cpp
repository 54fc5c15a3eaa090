/*
 * Loads a journal into memory and decodes it line by line, counting what fails instead of
 * stopping. Large inputs are cut into ranges at line feeds, decoded at the same time and joined
 * again in order, so the result equals that of a single pass. The ranges are views into the
 * caller's bytes, which must stay alive until every range is done.
 */
#include "store/JournalReader.h"

#include "store/JournalLine.h"

#include <algorithm>
#include <cerrno>
#include <future>
#include <thread>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace taldo::store::JournalReader {

namespace {

// Decodes the lines of `bytes` (which starts at a line start) in order.
JournalContents parseRange(std::string_view bytes)
{
    JournalContents out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // A last line without a line feed is still decoded; its checksum decides whether it is
        // complete.
        if (end == std::string_view::npos)
            end = bytes.size();
        const auto piece = bytes.substr(start, end - start);
        if (!piece.empty()) {
            if (auto event = JournalLine::decode(piece))
                out.events.push_back(std::move(*event));
            else
                ++out.damagedLines;
        }
        start = end + 1;
    }
    return out;
}

// Below this a journal is decoded on the calling thread alone.
constexpr std::size_t kParallelFrom = 1 << 18;

} // namespace

JournalContents parse(std::string_view bytes)
{
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t parts = bytes.size() < kParallelFrom ? 1 : std::min<std::size_t>(4, hardware);
    if (parts == 1)
        return parseRange(bytes);
    // Lines are independent: decode ranges that end at line feeds side by
    // side, then join them in file order.
    std::vector<std::string_view> ranges;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= parts && start < bytes.size(); ++i) {
        // A cut is moved forward to just past the next line feed. For 400000 bytes in four parts
        // the first cut is 100000; with a feed at 100020, the next range starts at 100021.
        std::size_t end = i == parts ? bytes.size() : bytes.size() * i / parts;
        // A very long line can carry `start` past the next cut; the search then begins at `start`,
        // so no range overlaps the one before.
        if (end < start)
            end = start;
        const auto feed = bytes.find('\n', end);
        // Without another feed this range takes the rest and the loop ends, leaving fewer ranges
        // than parts.
        end = i == parts || feed == std::string_view::npos ? bytes.size() : feed + 1;
        ranges.push_back(bytes.substr(start, end - start));
        start = end;
    }
    std::vector<std::future<JournalContents>> running;
    // The first range is left for the calling thread. If that one throws, the destructors of these
    // futures wait for their tasks, so none outlives the bytes.
    for (std::size_t i = 1; i < ranges.size(); ++i)
        running.push_back(std::async(std::launch::async, parseRange, ranges[i]));
    JournalContents out = parseRange(ranges.front());
    for (auto &part : running) {
        // Waits in range order, not in order of completion, which keeps the events in file order.
        auto contents = part.get();
        out.damagedLines += contents.damagedLines;
        out.events.insert(out.events.end(), std::make_move_iterator(contents.events.begin()),
                          std::make_move_iterator(contents.events.end()));
    }
    return out;
}

JournalContents read(const std::filesystem::path &file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open journal " + file.string());
    std::string bytes;
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first because close may change errno.
            const int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), "cannot read journal " + file.string());
        }
        if (n == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return parse(bytes);
}

} // namespace taldo::store::JournalReader
