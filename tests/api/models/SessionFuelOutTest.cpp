/*
 * Checks the fuel advice of a session together with the fluid and stimulus advice that can be
 * embedded in it. Most cases change one member of a minimal advice, and the integer figures of the
 * fluid are tested on the fluid record by itself. Equality has to reach into the embedded records.
 */
#include "api/models/SessionFuelOut.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

// Holds the required keys only; g_h, fluid and stimulus are optional and absent.
const Json fuel =
    J(R"({"cap_g_h":90,"cap_source":"gut","model":"v2","reason":"Sesión larga","sources":["tss"],
                        "water_only":false})");
const Json sessionFluid =
    J(R"({"href":"/fluid","origin":"model","reason":"Calor","source":"sweat","temp_source":"forecast"})");
// Used with its level removed, to show that an incomplete optional record is an error and is not
// silently dropped.
const Json sessionStimulus = J(R"({"basis":"tss","bucket":"threshold","label":"Umbral","level":"alto"})");

TEST(SessionFuelOut, DecodesAndEncodesByItsKeys)
{
    // The grams per hour in g_h must be whole, so 60 passes and 60.5 fails, while cap_g_h accepts
    // 90.5. The five keys of done-session advice are unknown to this record, so they are ignored
    // and the plain advice comes back.
    checkCases<SessionFuelOut>({
        {"only the six required keys", fuel, fuel},
        {"an empty sources list", with(fuel, "/sources", Json::array()),
         with(fuel, "/sources", Json::array())},
        {"without sources", without(fuel, "/sources"), std::nullopt},
        {"sources null", with(fuel, "/sources", nullptr), std::nullopt},
        {"a stimulus without level", with(fuel, "/stimulus", without(sessionStimulus, "/level")), std::nullopt},
        {"stimulus null", with(fuel, "/stimulus", nullptr), fuel},
        {"a whole g_h", with(fuel, "/g_h", 60), with(fuel, "/g_h", 60)},
        {"a fractional g_h", with(fuel, "/g_h", 60.5), std::nullopt},
        {"a fractional cap", with(fuel, "/cap_g_h", 90.5), with(fuel, "/cap_g_h", 90.5)},
        {"a fluid with only its required keys", with(fuel, "/fluid", sessionFluid), with(fuel, "/fluid", sessionFluid)},
        {"the further keys of done-session advice",
         with(with(with(with(with(fuel, "/demanded", "alta"), "/eaten_g", 40), "/eaten_g_h", 30),
                   "/eaten_verdict", "bajo"),
              "/text", "Come más"),
         fuel},
    });
}

TEST(SessionFuelOut, TheIntegerFiguresOfFluidTakeWholeNumbersOnly)
{
    // The constant has none of these keys, so each pass adds one to it.
    for (const char *key : {"drink_ml", "drink_ml_h", "rehydrate_ml", "sodium_loss_mg_h", "sodium_mg_h"}) {
        SCOPED_TRACE(key);
        const std::string path = std::string("/") + key;
        EXPECT_NO_THROW(decoded<SessionFluidOut>(with(sessionFluid, path, 500)));
        // The failure also proves that the record knows the key, since an unknown one would be
        // ignored with any value.
        EXPECT_THROW(decoded<SessionFluidOut>(with(sessionFluid, path, 500.5)), core::json::DecodeError);
    }
}

TEST(SessionFuelOut, ComparesTheAdviceItEmbeds)
{
    // Only the temperature inside the fluid differs, 25 against 30.
    EXPECT_NE(decoded<SessionFuelOut>(with(fuel, "/fluid", with(sessionFluid, "/temp_c", 25))),
              decoded<SessionFuelOut>(with(fuel, "/fluid", with(sessionFluid, "/temp_c", 30))));
    // A null fluid and a missing one decode to equal records.
    EXPECT_EQ(decoded<SessionFuelOut>(fuel), decoded<SessionFuelOut>(with(fuel, "/fluid", nullptr)));
}

} // namespace
} // namespace taldo::api
