/*
 * Checks a list of calibration protocols whose structure is free-form JSON. Declared fields follow
 * the usual rules, where an optional null becomes absent and an unknown key is dropped. The steps
 * inside structure are instead carried through as they came, whatever their keys, provided that
 * the list is present and its elements are objects.
 */
#include "api/models/CalibProtocolsOut.h"

#include "RecordCases.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json protocol = J(R"({"citations":[],"confidence":0.9,"derivation":"95 % de 20 min","detectable":true,
                            "discipline":"bike","duration_label":"1 h","how_to":[],"id":"ftp20","invalidation":[],
                            "measures":"FTP","metrics":["ftp"],"name":"Test de 20 min","sport":"cycling",
                            "structure":[]})");

// Wraps one protocol in the outer object, so that cases can edit the protocol with short paths and
// still decode from the top.
Json catalogue(const Json &p)
{
    // The inner braces form a key and value pair, which makes this an object with the key items
    // and not an array.
    return Json{{"items", Json::array({p})}};
}

TEST(CalibProtocolsOut, DecodesAndEncodesByItsKeys)
{
    // The steps mix nested objects, lists of lists, a list of a number, a text and a boolean, and
    // nulls at two depths. The nulls for hi and note must survive, unlike the null for duration_s
    // below, which is removed.
    const Json steps =
        J(R"([{"kind":"warmup","duration_s":600,"target":{"lo":0.5,"hi":null},"tags":[1,"a",false]},
                             {"kind":"work","repeat":[[1,2],[3]],"note":null}])");
    // Free-form has a limit: [[1]] is a list whose one element is a list, not an object, and is
    // refused. Structure itself is required, so null is an error while an empty list is fine.
    checkCases<CalibProtocolsOut>({
        {"no protocols", J(R"({"items":[]})"), J(R"({"items":[]})")},
        {"without items", J("{}"), std::nullopt},
        {"an empty structure", catalogue(protocol), catalogue(protocol)},
        {"without structure", catalogue(without(protocol, "/structure")), std::nullopt},
        {"structure null", catalogue(with(protocol, "/structure", nullptr)), std::nullopt},
        {"a structure of every kind of value", catalogue(with(protocol, "/structure", steps)),
         catalogue(with(protocol, "/structure", steps))},
        {"a structure step that is not an object", catalogue(with(protocol, "/structure", J("[[1]]"))),
         std::nullopt},
        {"duration null", catalogue(with(protocol, "/duration_s", nullptr)), catalogue(protocol)},
        {"an unknown key", catalogue(with(protocol, "/extra", 1)), catalogue(protocol)},
    });
}

TEST(CalibProtocolsOut, StructuresCompareElementByElement)
{
    // The first steps are equal and the second ones differ by 2 against 3, so the comparison has
    // to go past the first element and into the values.
    EXPECT_NE(decoded<CalibProtocolOut>(with(protocol, "/structure", J(R"([{"a":1},{"b":2}])"))),
              decoded<CalibProtocolOut>(with(protocol, "/structure", J(R"([{"a":1},{"b":3}])"))));
}

} // namespace
} // namespace taldo::api
