/*
 * Supplies the words and the choices for picking a primary device per metric; a metric other than
 * power gets the heart-rate wording.
 */
#include "app/screens/devices/PrimarySourcesView.h"

#include "session/DevicePanel.h"

namespace taldo::app {

std::string_view PrimarySourcesView::groupTitle(session::Metric metric)
{
    return metric == session::Metric::power ? "Potencia" : "Frecuencia cardíaca";
}

std::string_view PrimarySourcesView::rule(session::Metric metric)
{
    return metric == session::Metric::power ? "Automático sigue la «Prioridad de potencia»."
                                            : "Automático usa la primera frecuencia cardíaca.";
}

std::string PrimarySourcesView::optionLabel(ble::SensorSlot slot, const std::optional<std::string> &name)
{
    std::string label = session::DevicePanel::label(slot);
    // An empty name counts as no name, so the label never ends in a bare separator.
    if (name && !name->empty())
        label += " · " + *name;
    return label;
}

std::vector<ble::SensorSlot> PrimarySourcesView::group(session::Metric metric,
                                                       const std::vector<ble::SensorSlot> &withDevice)
{
    auto offered = session::DevicePanel::group(metric, withDevice);
    // With a single device there is nothing to choose, so the group is emptied rather than offered
    // with one entry.
    if (offered.size() < 2)
        offered.clear();
    return offered;
}

} // namespace taldo::app
