#include "store/JournalReader.h"

#include "store/JournalLine.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace taldo::store::JournalReader {

JournalContents parse(std::string_view bytes)
{
    JournalContents out;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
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
