// Every decoder of Bluetooth LE payloads: any payload gives a value or
// nothing, never an exception nor a read past its end (the sanitizers check
// that); what the values promise holds; the Indoor Bike Data walk covers
// exactly its declared fields; commands encode with their op code first.

#include "Fuzz.h"

#include "core/blecodec/Battery.h"
#include "core/blecodec/CSC.h"
#include "core/blecodec/CrankCadence.h"
#include "core/blecodec/CyclingPower.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/Govee.h"
#include "core/blecodec/HeartRate.h"
#include "core/blecodec/Temperature.h"
#include "core/blecodec/UndeclaredCadence.h"

#include <cmath>

using namespace taldo;
using namespace taldo::core::blecodec;

namespace {

// An absent value passes; only NaN and infinity fail.
bool finite(const std::optional<double> &v) { return !v || std::isfinite(*v); }

// Takes the walk as the reference and holds the other readers of the same payload against it.
void indoorBikeData(std::span<const std::uint8_t> payload, std::int64_t hiddenOffset)
{
    const auto walk = FTMS::walkIndoorBikeData(payload);
    FUZZ_CHECK(FTMS::parseIndoorBikeData(payload) == (walk ? std::optional(walk->value) : std::nullopt));
    FUZZ_CHECK(FTMS::indoorBikeDataDeclaredLength(payload) == (walk ? std::optional(walk->end) : std::nullopt));
    // The hidden field is read on its own from the raw payload, so the checks below can compare
    // its answer with what the walk declares.
    const auto rpm = HiddenField{hiddenOffset, 0.5}.rpm(payload);
    if (!walk) {
        // Without a valid walk there is no end of the declared fields, so no hidden cadence may be
        // given either.
        FUZZ_CHECK(!rpm);
        return;
    }
    const auto end = static_cast<std::size_t>(walk->end);
    // The two flag bytes are the least a packet can have. This check also has to come before the
    // calls to first(), which need a length within the payload.
    FUZZ_CHECK(end >= 2 && end <= payload.size());
    // The declared fields alone give the same value; one byte less gives none.
    FUZZ_CHECK(FTMS::walkIndoorBikeData(payload.first(end)) == walk);
    // Says that the end is exact: if it is 8, the first 7 bytes must give nothing. Skipped when
    // the packet is only its flags.
    if (end > 2)
        FUZZ_CHECK(!FTMS::walkIndoorBikeData(payload.first(end - 1)));
    const auto &d = walk->value;
    FUZZ_CHECK(finite(d.speed_kmh) && finite(d.avg_speed_kmh) && finite(d.cadence_rpm) && finite(d.avg_cadence_rpm));
    // A hidden cadence must start at or after the declared end and have both its bytes inside the
    // payload: with an end of 8 and 12 bytes, offsets 8 to 10 are allowed.
    if (rpm)
        FUZZ_CHECK(hiddenOffset >= walk->end && static_cast<std::size_t>(hiddenOffset) + 2 <= payload.size() &&
                   *rpm >= 0);
}

FTMSCommand command(fuzz::Input &input)
{
    // Values 0 to 7 have their own case and 8 falls to the default.
    switch (input.u8() % 9) {
    // Covers the full 32-bit range, far more than any real power, so encoding must cope with
    // extreme values.
    case 0: return FTMSCommand::setTargetPower(static_cast<std::int32_t>(input.u32()));
    case 1: return FTMSCommand::setTargetResistance(static_cast<std::int16_t>(input.u16()) / 10.0, input.u8() % 2);
    case 2:
        // The signed casts give negative values too. The reads sit in a braced list, which is
        // evaluated from left to right, so an input always gives the same command.
        return FTMSCommand::setSimulation({static_cast<std::int16_t>(input.u16()) / 1000.0,
                                           static_cast<std::int16_t>(input.u16()) / 100.0, input.u16() / 10000.0,
                                           input.u8() / 100.0});
    case 3: return FTMSCommand::requestControl();
    case 4: return FTMSCommand::reset();
    case 5: return FTMSCommand::start();
    case 6: return FTMSCommand::stop();
    case 7: return FTMSCommand::pause();
    default: return FTMSCommand::spinDown();
    }
}

} // namespace

// The same bytes are used in several ways: whole as the payload of each decoder, in sequence for
// the selector and the command, and from the start again as crank pairs. The first byte is
// therefore both selector and payload.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> payload(data, size);
    fuzz::Input input(data, size);
    const std::uint8_t selector = input.u8();

    // Tries hidden offsets from 0 to 31, which includes ones inside the declared fields and ones
    // past the payload's end.
    indoorBikeData(payload, selector % 32);
    // The results of these five are dropped; the calls are there to show exceptions and reads out
    // of bounds.
    FTMS::parseMachineFeature(payload);
    FTMS::parsePowerRange(payload);
    FTMS::parseResistanceRange(payload);
    FTMS::parseMachineStatus(payload);
    FTMS::parseControlResponse(payload);

    const FTMSCommand cmd = command(input);
    const auto written = FTMS::encode(cmd);
    // The test for an empty result comes first because front() needs at least one byte.
    FUZZ_CHECK(!written.empty() && written.front() == FTMS::opCode(cmd));

    // A revolution count is of use only with its event time, so both must be present or both
    // absent.
    if (const auto p = CyclingPower::parseMeasurement(payload))
        FUZZ_CHECK(p->crankRevolutions.has_value() == p->crankEventTime1024.has_value());
    if (const auto c = CSC::parse(payload)) {
        FUZZ_CHECK(c->wheelRevolutions.has_value() == c->wheelEventTime1024.has_value());
        FUZZ_CHECK(c->crankRevolutions.has_value() == c->crankEventTime1024.has_value());
    }
    if (const auto h = HeartRate::parse(payload)) {
        // The upper bound is that of a 16-bit heart rate, which the measurement format allows
        // besides the 8-bit one.
        FUZZ_CHECK(h->bpm >= 0 && h->bpm <= 0xFFFF);
        for (const double rr : h->rrIntervals_ms)
            FUZZ_CHECK(std::isfinite(rr) && rr >= 0);
    }
    BatteryLevel::parse(payload);
    if (const auto t = ThermometerMeasurement::parse(payload))
        FUZZ_CHECK(finite(t->temp_c) && finite(t->value) && (t->unit == "C" || t->unit == "F"));
    if (const auto t = EnvironmentalTemperature::parse(payload))
        FUZZ_CHECK(finite(t->temp_c));
    if (const auto t = CoreMeasurement::parse(payload))
        FUZZ_CHECK(finite(t->core_c) && finite(t->skin_c) && finite(t->hsi));

    // The null entry stands for a device without a name. The selector picks by remainder: 0 and 8
    // give no name, 9 gives the second entry.
    static constexpr const char *names[] = {nullptr,       "GVH5075_1A2B", "Govee_H5179", "GVH5102",
                                            "ihoment_H5074", "B5178",        "GV5179",      "H5051"};
    const char *name = names[selector % std::size(names)];
    if (const auto g = GoveeReading::parse(payload, name ? std::optional<std::string_view>(name) : std::nullopt)) {
        FUZZ_CHECK(!g->model.empty() && finite(g->temp_c) && finite(g->humidity_pct));
        // A reading has either a temperature from -40 to 100 and no error, or an error with
        // neither temperature nor humidity.
        if (g->temp_c)
            FUZZ_CHECK(!g->error && *g->temp_c >= -40 && *g->temp_c <= 100);
        else
            FUZZ_CHECK(g->error && !g->humidity_pct);
    }

    // Crank pairs of the payload, one after another.
    CrankCadence cadence;
    // Starts again at the first byte, independent of what the command consumed. One CrankCadence
    // takes all pairs, so arbitrary jumps and steps backwards between them are tried.
    fuzz::Input pairs(data, size);
    // A pair needs four bytes, so both reads are always complete: 10 bytes make two pairs and the
    // last two are left.
    while (pairs.size() >= 4) {
        // Read into a local first, so the order of the two reads is fixed.
        const std::uint16_t revolutions = pairs.u16();
        if (const auto rpm = cadence.update(revolutions, pairs.u16()))
            FUZZ_CHECK(*rpm > 0 && *rpm <= CrankCadence::maxRpm);
    }
    return 0;
}
