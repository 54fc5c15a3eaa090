/*
 * Converts a pause to and from its JSON array, refusing anything that is not an array of at least
 * two elements.
 */
#include "core/fit/Pause.h"

#include "core/support/RecordCoding.h"

namespace taldo::core::json {

Pause Coder<Pause>::decode(const Json &j) const
{
    if (!j.is_array())
        wrongType(j, "array");
    if (j.size() < 2)
        throw DecodeError({}, "a pause needs two times, found " + std::to_string(j.size()));
    Pause out;
    try {
        out.stop = Coder<std::int64_t>{}.decode(j[0]);
    } catch (const DecodeError &e) {
        // Adds the element's index to the error, so it tells which time failed.
        throw e.within("[0]");
    }
    try {
        out.start = Coder<std::int64_t>{}.decode(j[1]);
    } catch (const DecodeError &e) {
        throw e.within("[1]");
    }
    return out;
}

Json Coder<Pause>::encode(const Pause &p) const { return Json::array({p.stop, p.start}); }

} // namespace taldo::core::json
