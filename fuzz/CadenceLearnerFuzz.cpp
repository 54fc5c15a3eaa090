// The learner of undeclared cadence words over a sequence of Indoor Bike
// Data packets, each with its power, speed and the time since the one
// before: nothing fails, the pedalling time only grows and never outruns
// the time that passed, and a named field lies past the flags with one of
// the scales the learner knows.

#include "Fuzz.h"

#include "core/blecodec/UndeclaredCadence.h"

using namespace taldo;
using namespace taldo::core::blecodec;
using namespace std::chrono_literals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input input(data, size);
    UndeclaredCadence learner(2s, 10s, 2s, 5s);
    UndeclaredCadence::Time at{};
    UndeclaredCadence::Duration before{};
    while (!input.empty()) {
        const std::uint8_t length = input.u8() % 24;
        const std::uint8_t present = input.u8();
        const std::optional<double> power = present & 1 ? std::optional<double>(input.u16() % 1200) : std::nullopt;
        const std::optional<double> speed = present & 2 ? std::optional<double>(input.u16() / 100.0) : std::nullopt;
        at += std::chrono::milliseconds(input.u16() % 4000);
        learner.push(input.take(length), power, speed, at);
        FUZZ_CHECK(learner.pedalled() >= before && learner.pedalled() <= at);
        before = learner.pedalled();
    }
    for (const std::optional<double> gear : {std::optional<double>(), std::optional<double>(2.5)})
        if (const auto field = learner.verdict(gear)) {
            FUZZ_CHECK(field->offset >= 2 && (field->scale == 1.0 || field->scale == 0.5));
            learner.keeps(*field);
        }
    return 0;
}
