/*
 * Chooses the Spanish text that explains which power source counts and which one steps in when it
 * stops sending.
 */
#include "app/screens/devices/SourcePriorityView.h"

namespace taldo::app {

std::string_view SourcePriorityView::explanation(PowerSourceSetting selection)
{
    if (selection == PowerSourceSetting::meter)
        return "La potencia viene del potenciómetro si hay uno conectado; si deja de enviar, se usa el revavez "
               "mientras tanto (respaldo). Con revavez y potenciómetro conectados se graban las dos potencias; "
               "esta es la que cuenta para TSS y NP.";
    // Reached for every selection other than meter, so a newly added setting would show this
    // trainer text too.
    return "La potencia viene del revavez; si el revavez deja de enviar potencia y hay un potenciómetro "
           "conectado, se usa el potenciómetro mientras tanto (respaldo).";
}

} // namespace taldo::app
