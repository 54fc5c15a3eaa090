/*
 * Answers for whichever of the two protocol kinds the target holds, so the scheduling sheet needs
 * no branch of its own.
 */
#include "app/screens/tests/ScheduleTarget.h"

namespace taldo::app {

std::string ScheduleTarget::id() const
{
    // The prefix keeps a battery's id apart from a protocol's: "b1" becomes "metabolic.b1".
    if (const auto *battery = std::get_if<api::MetabolicProtocolOut>(&value))
        return "metabolic." + battery->id;
    return std::get<api::CalibProtocolOut>(value).id;
}

std::string ScheduleTarget::name() const
{
    return std::visit([](const auto &protocol) { return protocol.name; }, value);
}

std::optional<std::string> ScheduleTarget::note() const
{
    if (!isMetabolic())
        return std::nullopt;
    return "Fecha de la primera visita; TALDO crea las demás según el protocolo.";
}

} // namespace taldo::app
