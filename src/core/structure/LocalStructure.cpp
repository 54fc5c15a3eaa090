/*
 * Converts workout items between JSON and the step-or-repeat variant. A structure passes its array
 * to the vector coder, which handles each element through the item coder, and that one picks the
 * step or repeat coder.
 */
#include "core/structure/LocalStructure.h"
#include "core/support/RecordCoding.h"

namespace taldo::core::json {

LocalItem Coder<LocalItem>::decode(const Json &j) const
{
    if (!j.is_object())
        wrongType(j, "object");
    // The "repeat" key alone decides, even when it holds null (which then fails).
    if (const auto it = j.find("repeat"); it != j.end()) {
        try {
            return {Coder<Repeat>{}.decode(*it)};
        } catch (const DecodeError &e) {
            // Rethrown through within() so that the error also carries the key it arose under.
            throw e.within("repeat");
        }
    }
    return {Coder<LocalStep>{}.decode(j)};
}

Json Coder<LocalItem>::encode(const LocalItem &item) const
{
    if (const auto *r = item.asRepeat()) {
        Json out = Json::object();
        out["repeat"] = Coder<Repeat>{}.encode(*r);
        return out;
    }
    // An item that is not a Repeat holds a LocalStep, so asStep() is not null here.
    return Coder<LocalStep>{}.encode(*item.asStep());
}

LocalStructure Coder<LocalStructure>::decode(const Json &j) const
{
    return {Coder<std::vector<LocalItem>>{}.decode(j)};
}

Json Coder<LocalStructure>::encode(const LocalStructure &s) const
{
    return Coder<std::vector<LocalItem>>{}.encode(s.items);
}

} // namespace taldo::core::json

TALDO_RECORD_CODER(taldo::core::Target);
TALDO_RECORD_CODER(taldo::core::Ramp);
TALDO_RECORD_CODER(taldo::core::CadenceRange);
TALDO_RECORD_CODER(taldo::core::LocalStep);
TALDO_RECORD_CODER(taldo::core::Repeat);
