/*
 * Gathers the cockpit's first row from the snapshot, the program and the text sizes. The mode in
 * force is worked out once and decides both the mode chip and whether the power-match button
 * appears, so the two agree.
 */
#include "app/screens/workout/RideHeader.h"

#include "app/screens/cockpit/TargetTile.h"

#include "core/support/Rounding.h"

namespace taldo::app {

using design::ChipTone;

std::string RideHeader::modeText(store::ControlMode mode)
{
    switch (mode) {
    case store::ControlMode::sim:
        return "Pendiente";
    case store::ControlMode::resistance:
        return "Resistencia";
    case store::ControlMode::free:
        return "Libre";
    case store::ControlMode::erg:
        break;
    }
    return "ERG";
}

RideHeader::PowerMatchButton RideHeader::powerMatchButton(const session::PowerMatchView &view)
{
    PowerMatchButton button;
    button.on = view.on;
    button.accessibilityValue = view.on ? "activado" : "desactivado";
    // While on, the text comes from the view and a fallback state turns the chip to a warning;
    // while off, the name is fixed and neutral.
    if (view.on)
        button.chip = {view.label(), view.state == session::MatchState::fallback ? ChipTone::warn : ChipTone::accent,
                       {}};
    else
        button.chip = {"Power Match", ChipTone::neutral, {}};
    return button;
}

RideHeader RideHeader::make(const session::Snapshot &snapshot, const core::TrainerProgram &program,
                            const design::CockpitText &text)
{
    RideHeader header;
    header.title = program.title;
    // A label size of 17 gives 13.6 and so a chip size of 14.
    header.chipSize = core::roundHalfAwayFromZero(0.8 * text.label);
    const auto mode = TargetTile::modeInForce(snapshot);
    header.mode = {modeText(mode), ChipTone::accent, {}};
    if (snapshot.maxEffortStep)
        header.maxEffort = Chip{"Esfuerzo máximo", ChipTone::warn, {}};
    if (snapshot.powerMatch.available && mode == store::ControlMode::erg)
        header.powerMatch = powerMatchButton(snapshot.powerMatch);
    // No threshold here: a full battery gets its badge too.
    for (const auto &sensor : snapshot.sensors)
        if (sensor.status == ble::DeviceStatus::connected && sensor.battery)
            header.badges.push_back({sensor.slot, *sensor.battery, sensor.label()});
    for (const auto &backup : snapshot.failover.backups) {
        // The tooltip names the sensor now serving the metric. The backup's own text stays when
        // the metric has no active slot or no sensor in the snapshot holds that slot.
        std::string tooltip = backup.text;
        if (const auto active = snapshot.active.find(backup.metric); active != snapshot.active.end())
            for (const auto &sensor : snapshot.sensors)
                if (sensor.slot == active->second) {
                    tooltip = sensor.label();
                    break;
                }
        header.backups.push_back({backup.text, ChipTone::warn, std::move(tooltip)});
    }
    return header;
}

} // namespace taldo::app
