#pragma once

#include "store/JournalEvent.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace taldo::store {

struct JournalContents {
    std::vector<JournalEvent> events; // in file order
    std::int64_t damagedLines = 0;
};

namespace JournalReader {

// Reads a whole journal: blank lines are dropped, damaged lines skipped and
// counted. Throws std::system_error when the file cannot be read.
JournalContents read(const std::filesystem::path &file);

// The same over bytes already in memory.
JournalContents parse(std::string_view bytes);

} // namespace JournalReader
} // namespace taldo::store
