/*
 * Checks that different spellings of a Bluetooth identifier are normalised to one raw text, on
 * which equality, ordering, hashing and JSON all rest. The 16-bit form and the short description
 * are derived from that raw text when it holds a SIG number, and otherwise the description is the
 * raw text itself. Text that fits no known form is still accepted, merely lowercased.
 */
#include "core/blecodec/BLEIdentifiers.h"
#include "Hex.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace taldo::core::blecodec {
namespace {

using test::hex;

TEST(BLEUUID, ShortAndLongFormsOfASigNumberAreOneIdentifier)
{
    const BLEUUID expected(std::uint16_t{0x2AD2});
    // Four digits, eight digits and the full form all expand to the same lowercase 128-bit text,
    // so sig16 and description can't depend on how the identifier was written.
    for (const char *text : {"2AD2", "2ad2", "00002ad2", "00002AD2-0000-1000-8000-00805F9B34FB"}) {
        SCOPED_TRACE(text);
        const BLEUUID id(text);
        EXPECT_EQ(id, expected);
        EXPECT_EQ(id.raw(), "00002ad2-0000-1000-8000-00805f9b34fb");
        EXPECT_EQ(id.sig16(), 0x2AD2);
        EXPECT_EQ(id.description(), "2ad2");
    }
}

TEST(BLEUUID, TextThatIsNoSigNumberStaysAsItIs)
{
    struct Case {
        const char *text;
        const char *raw;
    };
    // Eight hex digits receive the base suffix, but 0x12345678 does not fit in 16 bits, so sig16
    // stays empty. The last case carries the base suffix yet has no hex digits in the number's
    // place, so the suffix alone is not enough.
    for (const auto &c : {Case{"12345678", "12345678-0000-1000-8000-00805f9b34fb"}, Case{"2AD", "2ad"},
                          Case{"2AD2X", "2ad2x"}, Case{"", ""},
                          Case{"00002100-5B1E-4347-B07C-97B514DAE121", "00002100-5b1e-4347-b07c-97b514dae121"},
                          Case{"0000zzzz-0000-1000-8000-00805f9b34fb", "0000zzzz-0000-1000-8000-00805f9b34fb"}}) {
        SCOPED_TRACE(c.text);
        const BLEUUID id(c.text);
        EXPECT_EQ(id.raw(), c.raw);
        EXPECT_EQ(id.sig16(), std::nullopt);
        EXPECT_EQ(id.description(), c.raw);
    }
}

TEST(BLEUUID, KnownIdentifiers)
{
    EXPECT_EQ(BLEService::coreTemperature().sig16(), std::nullopt);
    EXPECT_EQ(BLEService::coreTemperature().description(), "00002100-5b1e-4347-b07c-97b514dae121");
    EXPECT_EQ(BLECharacteristic::coreBodyTemperature().description(), "00002101-5b1e-4347-b07c-97b514dae121");
    EXPECT_EQ(BLECharacteristic::advertisement().sig16(), 0xFFFF);
    EXPECT_EQ(BLECharacteristic::advertisement().raw(), "0000ffff-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(BLECharacteristic::advertisement().description(), "ffff");
    EXPECT_EQ(BLEService::heartRate().description(), "180d");
    EXPECT_EQ(BLECharacteristic::indoorBikeData(), BLEUUID(std::uint16_t{0x2AD2}));
    // Equal addresses mean that repeated calls hand out one shared object.
    EXPECT_EQ(&BLEService::ftms(), &BLEService::ftms());

    // Leading zeros are kept in both forms: 0x000F is shown as 000f, not f.
    const BLEUUID small(std::uint16_t{0x000F});
    EXPECT_EQ(small.raw(), "0000000f-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(small.description(), "000f");
}

TEST(BLEUUID, OrdersAndHashesByRawText)
{
    // The order is that of the text: 00002100 precedes 00002ad2 because the digit 1 sorts before
    // the letter a.
    EXPECT_LT(BLEService::healthThermometer(), BLEService::coreTemperature());
    EXPECT_LT(BLEService::coreTemperature(), BLECharacteristic::batteryLevel());
    EXPECT_LT(BLECharacteristic::batteryLevel(), BLECharacteristic::indoorBikeData());
    // Two spellings of 2ad2 collapse into one element, which needs equal hashes as well as
    // equality.
    const std::unordered_set<BLEUUID> set{BLEUUID("2ad2"), BLEUUID(std::uint16_t{0x2AD2}), BLEUUID("180d")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(BLEUUID, JsonIsOneStringReadThroughTheSameNormalisation)
{
    EXPECT_EQ(json::encodeText(BLEService::ftms()), R"("00001826-0000-1000-8000-00805f9b34fb")");
    EXPECT_EQ(json::decodeText<BLEUUID>(R"("2AD2")"), BLECharacteristic::indoorBikeData());
    // The text here is the JSON number 12, not a quoted string, so decoding must fail.
    EXPECT_THROW(json::decodeText<BLEUUID>("12"), json::DecodeError);
}

} // namespace
} // namespace taldo::core::blecodec
