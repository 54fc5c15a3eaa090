#pragma once

namespace taldo::sync {

// The sync engine keeps identifiers and error texts out of its per-item,
// pull and mirror log lines, since the athlete may export the log and share
// it: such an argument is written as this placeholder. The retention lines
// of the outbox worker are the exception and show theirs.
inline constexpr const char *privateArgument = "<private>";

} // namespace taldo::sync
