/*
 * Supplies the PrintTo overloads that GoogleTest calls to show a decoded value when a comparison
 * fails. GoogleTest finds them by argument-dependent lookup, so they have to stay in the namespace
 * of the types they print. Most lean on print::put, which writes an optional field as name=value
 * and leaves out an absent one. The functions are inline or templates because several test sources
 * include this header.
 */
#pragma once

// Readable values in test failure messages.

#include "core/blecodec/CSC.h"
#include "core/blecodec/CyclingPower.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/Govee.h"
#include "core/blecodec/HeartRate.h"
#include "core/blecodec/Temperature.h"
#include "core/blecodec/UndeclaredCadence.h"

#include <ostream>

namespace taldo::core::blecodec {

namespace print {
// Skipping an empty optional keeps an absent field apart from one that is present and zero: the
// first prints nothing, the second name=0.
template <class T>
void put(std::ostream &os, const char *name, const std::optional<T> &v)
{
    if (v)
        os << ' ' << name << '=' << *v;
}
// Being a non-template, this overload wins over the template for an optional std::string. The
// quotes make an empty or space-padded text visible.
inline void put(std::ostream &os, const char *name, const std::optional<std::string> &v)
{
    if (v)
        os << ' ' << name << "=\"" << *v << '"';
}
} // namespace print

inline void PrintTo(const IndoorBikeData &d, std::ostream *os)
{
    *os << "{";
    print::put(*os, "speed_kmh", d.speed_kmh);
    print::put(*os, "avg_speed_kmh", d.avg_speed_kmh);
    print::put(*os, "cadence_rpm", d.cadence_rpm);
    print::put(*os, "avg_cadence_rpm", d.avg_cadence_rpm);
    print::put(*os, "distance_m", d.distance_m);
    print::put(*os, "resistance_level", d.resistance_level);
    print::put(*os, "power_w", d.power_w);
    print::put(*os, "avg_power_w", d.avg_power_w);
    print::put(*os, "energy_kcal", d.energy_kcal);
    print::put(*os, "hr_bpm", d.hr_bpm);
    print::put(*os, "elapsed_s", d.elapsed_s);
    print::put(*os, "remaining_s", d.remaining_s);
    *os << " }";
}

inline void PrintTo(const ValueRange &r, std::ostream *os) { *os << "{" << r.min << ", " << r.max << ", " << r.inc << "}"; }

// The variant's index is printed first, so a status whose alternative has no branch below can
// still be told from the others. as gives a pointer that is null unless that alternative is held,
// so at most one branch adds details.
inline void PrintTo(const MachineStatus &s, std::ostream *os)
{
    *os << "status#" << s.value.index();
    if (auto p = s.as<MachineStatus::TargetPower>())
        *os << " " << p->watts << " W";
    if (auto r = s.as<MachineStatus::TargetResistance>())
        *os << " " << r->level;
    if (auto m = s.as<MachineStatus::Simulation>())
        *os << " {" << m->parameters.wind_ms << ", " << m->parameters.grade_pct << ", " << m->parameters.crr << ", "
            << m->parameters.cw << "}";
    if (auto d = s.as<MachineStatus::SpinDown>())
        *os << " " << toString(d->status);
    // The cast prints the code as a number; a byte-sized type would otherwise be streamed as a
    // character.
    if (auto o = s.as<MachineStatus::Other>())
        *os << " op " << int(o->opCode);
}

// Prints only the number of parameter bytes, so two responses that differ just in their contents
// look alike in a failure message.
inline void PrintTo(const ControlResponse &r, std::ostream *os)
{
    *os << "{request " << int(r.request) << ", " << toString(r.result) << ", " << r.params.size() << " params}";
}

inline void PrintTo(const PowerMeasurement &m, std::ostream *os)
{
    *os << "{power_w=" << m.power_w;
    print::put(*os, "crankRevolutions", m.crankRevolutions);
    print::put(*os, "crankEventTime1024", m.crankEventTime1024);
    *os << " }";
}

inline void PrintTo(const CSCMeasurement &m, std::ostream *os)
{
    *os << "{";
    print::put(*os, "wheelRevolutions", m.wheelRevolutions);
    print::put(*os, "wheelEventTime1024", m.wheelEventTime1024);
    print::put(*os, "crankRevolutions", m.crankRevolutions);
    print::put(*os, "crankEventTime1024", m.crankEventTime1024);
    *os << " }";
}

inline void PrintTo(const HeartRateMeasurement &m, std::ostream *os)
{
    *os << "{bpm=" << m.bpm << " rr=[";
    // An empty list prints as rr=[ ], which is how a measurement without intervals appears.
    for (double rr : m.rrIntervals_ms)
        *os << ' ' << rr;
    *os << " ]}";
}

// Shows both temp_c and value, since value stays in the sensor's own unit: 98.6 with unit F goes
// with a temp_c of 37.
inline void PrintTo(const ThermometerMeasurement &m, std::ostream *os)
{
    *os << "{unit=" << m.unit;
    print::put(*os, "temp_c", m.temp_c);
    print::put(*os, "value", m.value);
    print::put(*os, "timestamp", m.timestamp);
    print::put(*os, "type", m.type);
    *os << " }";
}

inline void PrintTo(const EnvironmentalTemperature &m, std::ostream *os)
{
    *os << "{";
    print::put(*os, "temp_c", m.temp_c);
    *os << " }";
}

inline void PrintTo(const CoreMeasurement &m, std::ostream *os)
{
    *os << "{unit=" << m.unit;
    print::put(*os, "core_c", m.core_c);
    print::put(*os, "skin_c", m.skin_c);
    print::put(*os, "reserved", m.reserved);
    print::put(*os, "quality", m.quality);
    print::put(*os, "hr_state", m.hr_state);
    // This field is an optional inside an optional. An empty outer one means the field was not
    // sent and prints nothing; an empty inner one means it was sent without a rate and prints
    // hr_bpm=none.
    if (m.hr_bpm)
        *os << " hr_bpm=" << (*m.hr_bpm ? std::to_string(**m.hr_bpm) : std::string("none"));
    print::put(*os, "hsi", m.hsi);
    *os << " }";
}

// The error flag is always printed, because it explains why temperature and humidity may be
// missing from the line.
inline void PrintTo(const GoveeReading &r, std::ostream *os)
{
    *os << "{model=" << r.model << " error=" << r.error;
    print::put(*os, "temp_c", r.temp_c);
    print::put(*os, "humidity_pct", r.humidity_pct);
    print::put(*os, "battery_pct", r.battery_pct);
    *os << " }";
}

inline void PrintTo(const HiddenField &f, std::ostream *os) { *os << "{offset " << f.offset << ", scale " << f.scale << "}"; }

} // namespace taldo::core::blecodec
