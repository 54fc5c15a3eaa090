/*
 * Checks the notes that DevicesView derives from a DevicesModel for the trainer and cadence rows.
 * Hand-made device events are applied straight to the model, without a manager, feed or clock, and
 * the static view functions are then read at once.
 */
#include "app/models/DevicesModel.h"
#include "app/screens/devices/DevicesView.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using ble::CadenceRoute;
using ble::DeviceEvent;
using ble::SensorKind;
using ble::SensorSlot;

// Applies the events in turn: connected status, then capabilities, then the name, which travels in
// a Replaced event with a random id. A null argument leaves its event out, so a slot can be
// connected with its capabilities or name still unknown.
void connect(DevicesModel &m, SensorSlot slot, std::optional<ble::Capabilities> capabilities,
             std::optional<std::string> name)
{
    m.apply(DeviceEvent{DeviceEvent::Status{slot, ble::DeviceStatus::connected, std::nullopt}});
    if (capabilities)
        m.apply(DeviceEvent{DeviceEvent::Capabilities{slot, *capabilities}});
    if (name)
        m.apply(DeviceEvent{DeviceEvent::Replaced{slot, core::Uuid::random(), *name}});
}

ble::Capabilities routed(std::optional<CadenceRoute> route)
{
    ble::Capabilities c;
    c.cadenceRoute = route;
    return c;
}

// The note under the trainer row and whether its fixed gear can be edited,
// for every cadence route, with and without a power meter that sends cadence.
TEST(DevicesScreenNotes, TrainerNotePerCadenceRoute)
{
    struct Case {
        std::optional<CadenceRoute> route;
        bool meter;
        std::optional<std::string> note;
        bool gearField;
    };
    // An estimate from the fixed gear keeps its note even when a meter sends cadence, while a
    // trainer with no cadence names the meter if there is one. The gear can be edited only for the
    // gear and none routes.
    const Case cases[] = {
        {std::nullopt, false, std::nullopt, false},
        {CadenceRoute::ftms, true, std::nullopt, false},
        {CadenceRoute::cps, false, "cadencia por Cycling Power del revavez", false},
        {CadenceRoute::csc, false, "cadencia por el sensor CSC del revavez", false},
        {CadenceRoute::undeclared, false, "cadencia leída de datos no estándar del revavez", false},
        {CadenceRoute::gear, true, "cadencia ≈ estimada por velocidad y piñón fijo", true},
        {CadenceRoute::none, true, "el revavez no envía cadencia: se usa Meter", true},
        {CadenceRoute::none, false,
         "sin cadencia · el revavez no envía cadencia: conecta un sensor de cadencia o configura tu piñón fijo", true},
    };
    for (const Case &c : cases) {
        // A new model for each case keeps the meter of one case from supplying cadence in the
        // next.
        DevicesModel m;
        // A null route sends no capabilities at all, which stands for a trainer that has not
        // reported them yet.
        connect(m, SensorSlot::trainer, c.route ? std::optional(routed(c.route)) : std::nullopt, "Trainer One");
        if (c.meter) {
            ble::Capabilities caps;
            caps.cadence = true;
            connect(m, SensorSlot::power, caps, "Meter");
        }
        const std::string label = c.route ? std::string(core::toString(*c.route)) : "unknown";
        EXPECT_EQ(DevicesView::trainerNote(m), c.note) << label;
        EXPECT_EQ(DevicesView::gearTrainer(m).has_value(), c.gearField) << label;
        if (c.gearField) {
            EXPECT_EQ(DevicesView::gearTrainer(m), "Trainer One");
        }
    }
}

// A trainer still connecting gives no note, whatever it reported before.
TEST(DevicesScreenNotes, NoNoteUntilConnected)
{
    DevicesModel m;
    connect(m, SensorSlot::trainer, routed(CadenceRoute::gear), "Trainer One");
    // Only the status changes: no event withdraws the capabilities or the name, so the note must
    // depend on the connection too.
    m.apply(DeviceEvent{DeviceEvent::Status{SensorSlot::trainer, ble::DeviceStatus::reconnecting, std::nullopt}});
    EXPECT_EQ(DevicesView::trainerNote(m), std::nullopt);
    EXPECT_EQ(DevicesView::gearTrainer(m), std::nullopt);
}

// The note belongs to the cadence row alone and appears while a power meter supplies the cadence,
// with a placeholder if that meter has no name. Connecting a cadence sensor removes it, even
// though the meter still sends cadence.
TEST(DevicesScreenNotes, CadenceRowNote)
{
    DevicesModel m;
    EXPECT_EQ(DevicesView::cadenceNote(SensorSlot::cadence, m), std::nullopt);
    ble::Capabilities caps;
    caps.cadence = true;
    connect(m, SensorSlot::power, caps, std::nullopt);
    EXPECT_EQ(DevicesView::cadenceNote(SensorSlot::cadence, m), "La cadencia la aporta el potenciómetro (sin nombre)");
    EXPECT_EQ(DevicesView::cadenceNote(SensorSlot::power, m), std::nullopt);
    connect(m, SensorSlot::cadence, std::nullopt, "Cad");
    EXPECT_EQ(DevicesView::cadenceNote(SensorSlot::cadence, m), std::nullopt);
}

} // namespace
} // namespace taldo::app::test
