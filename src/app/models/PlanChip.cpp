/*
 * Turns the fields of a planned session into an ordered list of chips, and maps a chip to its
 * Spanish label and its colour tone.
 */
#include "app/models/PlanChip.h"

namespace taldo::app {

std::vector<PlanChip::Value> PlanChip::chips(const api::PlanCalendarPlanned &p, bool offlineFlag)
{
    std::vector<Value> out;
    if (p.key)
        out.push_back(key);
    // Either sign is enough: a session with a protocol id gets the chip whatever its plan kind
    // says.
    if (p.protocol_id || p.plan_kind == "test")
        out.push_back(test);
    if (p.source == "tp")
        out.push_back(tp);
    // The source has one value, so this chip and the tp chip exclude each other.
    if (p.source == "taldo" && p.editable)
        out.push_back(own);
    if (offlineFlag && p.structured)
        out.push_back(offline);
    return out;
}

std::string PlanChip::text(Value chip)
{
    switch (chip) {
    case key: return "clave";
    case test: return "test";
    case tp: return "TP";
    case own: return "propia";
    case offline: return "sin conexión";
    }
    return {};
}

design::ChipTone PlanChip::tone(Value chip)
{
    switch (chip) {
    case key:
    case test: return design::ChipTone::accent;
    case tp:
    case own: return design::ChipTone::neutral;
    case offline: return design::ChipTone::good;
    }
    return design::ChipTone::neutral;
}

} // namespace taldo::app
