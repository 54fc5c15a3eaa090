/*
 * Builds the payload that creates a planned session and stamps its description with a marker line
 * naming the workout and revision. The constructor writes the marker through the static overload;
 * the member overload reads it back from the last line.
 */
#include "sync/CreatePlannedPayload.h"

#include "core/support/Text.h"
#include "sync/TextLines.h"

#include <vector>
#include "core/support/RecordCoding.h"

namespace taldo::sync {
namespace {

void dropTrailingBlankLines(std::vector<std::string_view> &lines)
{
    while (!lines.empty() && TextLines::isBlank(lines.back()))
        lines.pop_back();
}

} // namespace

CreatePlannedPayload::CreatePlannedPayload(api::PlanSessionIn body, std::string localKey,
                                           std::optional<core::Uuid> workoutId, std::optional<std::int64_t> revision)
    : body(std::move(body)), localKey(std::move(localKey)), workoutId(workoutId), revision(revision)
{
    if (!workoutId || !revision)
        return;
    // The parameter `body` has been moved from and hides the member, hence `this->`. `lines` views
    // this copy, so it must live until the join.
    const std::string description = this->body.description.value_or("");
    auto lines = TextLines::splitAtLineFeeds(description);
    dropTrailingBlankLines(lines);
    if (!lines.empty() && TextLines::startsCanonicallyWith(TextLines::trimHorizontal(lines.back()), markerPrefix))
        lines.pop_back();
    // Blanks above the removed marker go too: "Easy", "", old marker with rev 2 becomes "Easy",
    // new marker with rev 3.
    dropTrailingBlankLines(lines);
    const std::string line = marker(*workoutId, *revision);
    lines.push_back(line);
    this->body.description = TextLines::joinWithLineFeeds(lines);
}

std::string CreatePlannedPayload::marker(const core::Uuid &workoutId, std::int64_t revision)
{
    return std::string(markerPrefix) + core::text::lowercased(workoutId.toString()) + " \u00B7 rev " +
           std::to_string(revision);
}

std::optional<std::string> CreatePlannedPayload::marker() const
{
    if (!body.description)
        return std::nullopt;
    const auto pieces = TextLines::splitAtBreaks(*body.description);
    if (pieces.empty())
        return std::nullopt;
    // Only the last piece is tested, and only for the prefix; id and revision are not checked.
    const std::string_view last = TextLines::trimHorizontal(pieces.back());
    if (!TextLines::startsCanonicallyWith(last, markerPrefix))
        return std::nullopt;
    return std::string(last);
}

} // namespace taldo::sync

TALDO_RECORD_CODER(taldo::sync::CreatePlannedPayload);
