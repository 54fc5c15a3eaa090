/*
 * Holds a second copy of the colour catalogue and compares Tokens with it, entry by entry and in
 * order, for both schemes. A token that is added, moved or recoloured must therefore be entered
 * here as well. The remaining tests cover what that table cannot express: opacity, accessors that
 * refer to the entries of all(), lookup by name, the usage texts, and the spacing and radius
 * scales.
 */
#include "design/Tokens.h"

#include <gtest/gtest.h>

#include <set>

namespace taldo::design {
namespace {

// Takes 24 bits as 0xRRGGBB, so 0x0F1215 gives 15, 18 and 21. qRgb sets alpha to 255, the same as
// QColor::rgb() reports.
QRgb hexRgb(std::uint32_t v) { return qRgb(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF)); }

struct TokenRow {
    const char *name;
    std::uint32_t dark;
    std::uint32_t light;
};

const TokenRow catalogue[] = {
    {"bg-000", 0x0F1215, 0xF3F4F1},       {"bg-100", 0x171B1F, 0xFFFFFF},
    {"bg-200", 0x1B2026, 0xE9EBE6},       {"ink-000", 0xEEF0EC, 0x101315},
    {"ink-100", 0xAEB5BA, 0x4A5157},      {"ink-200", 0x848D94, 0x737B82},
    {"line-100", 0x2A3036, 0xDADDDB},     {"line-200", 0x3A4147, 0xB8BDB9},
    {"pacifico", 0x7C96FF, 0x2747E8},     {"pacifico-soft", 0x1C2547, 0xE3E8FD},
    {"pacifico-ink", 0x0F1215, 0xFFFFFF}, {"atacama", 0xD6AE6A, 0xA9792F},
    {"atacama-soft", 0x2E2718, 0xF4ECDC}, {"glaciar", 0x9FB7C9, 0x5F7A8E},
    {"villarrica", 0xE0603F, 0xA8402B},   {"villarrica-soft", 0x3A1D16, 0xFBEBE7},
    {"good", 0x3DBB8E, 0x14805F},         {"zone-1", 0x9FB7C9, 0x5F7A8E},
    {"zone-2", 0xC9D0D5, 0x8A939A},       {"zone-3", 0xA9BCFF, 0x5F78F0},
    {"zone-4", 0x7C96FF, 0x2747E8},       {"zone-5", 0xE0603F, 0xA8402B},
    {"overlay", 0x0A0C0E, 0x0A0C0E},
};

TEST(Tokens, CatalogueHoldsEveryTokenInOrderWithBothSchemes)
{
    const auto &all = Tokens::all();
    // Has to stop the test on a mismatch, since a longer all() would make the loop read past the
    // end of catalogue.
    ASSERT_EQ(all.size(), std::size(catalogue));
    std::set<std::string> names;
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(catalogue[i].name);
        EXPECT_EQ(all[i].name, catalogue[i].name);
        // rgb() drops the opacity, so the translucent overlay passes here too, and its alpha has a
        // test of its own.
        EXPECT_EQ(all[i].dark.rgb(), hexRgb(catalogue[i].dark));
        EXPECT_EQ(all[i].light.rgb(), hexRgb(catalogue[i].light));
        EXPECT_EQ(all[i].color(ColorScheme::dark), all[i].dark);
        EXPECT_EQ(all[i].color(ColorScheme::light), all[i].light);
        EXPECT_FALSE(all[i].usage.empty());
        names.insert(all[i].name);
    }
    // The set drops duplicates, so a repeated name would leave it smaller than all().
    EXPECT_EQ(names.size(), all.size());
}

TEST(Tokens, OnlyTheOverlayIsTranslucent)
{
    // QColor keeps alpha in 16 bits. 0.8 and 0.6 of 65535 are the whole numbers 52428 and 39321,
    // so both values come back without loss.
    EXPECT_DOUBLE_EQ(Tokens::overlay().dark.alphaF(), 0.8f);
    EXPECT_DOUBLE_EQ(Tokens::overlay().light.alphaF(), 0.6f);
    for (const auto &t : Tokens::all()) {
        if (t.name == "overlay")
            continue;
        EXPECT_EQ(t.dark.alpha(), 255) << t.name;
        EXPECT_EQ(t.light.alpha(), 255) << t.name;
    }
}

TEST(Tokens, ConstantsAreTheCatalogueEntries)
{
    // Comparing addresses shows that these accessors return references into all() and not copies.
    EXPECT_EQ(&Tokens::bg000(), &Tokens::all().front());
    EXPECT_EQ(&Tokens::overlay(), &Tokens::all().back());
    EXPECT_EQ(Tokens::pacificoSoft().name, "pacifico-soft");
    EXPECT_EQ(Tokens::villarricaSoft().name, "villarrica-soft");
    EXPECT_EQ(Tokens::zone3().name, "zone-3");
    // Same colours, separate tokens.
    EXPECT_EQ(Tokens::pacificoInk().dark, Tokens::bg000().dark);
    // Both tokens hold 7C96FF and 2747E8, so equality has to look at more than the colours.
    EXPECT_NE(Tokens::zone4(), Tokens::pacifico());
}

TEST(Tokens, NamedFindsExactNamesOnly)
{
    EXPECT_EQ(Tokens::named("glaciar"), Tokens::glaciar());
    EXPECT_EQ(Tokens::named("zone-1"), Tokens::zone1());
    // zone-6 and zone-7 exist in the zoneHues() palette, which named() does not search.
    EXPECT_EQ(Tokens::named("zone-6"), std::nullopt);
    EXPECT_EQ(Tokens::named("zone-7"), std::nullopt);
    EXPECT_EQ(Tokens::named("BG-000"), std::nullopt);
    EXPECT_EQ(Tokens::named(""), std::nullopt);
}

TEST(Tokens, UsageTextsQuoteTheirOwnHexValues)
{
    // a9792f is the light value of atacama, so changing that colour also means changing the
    // Spanish text. c99a4e and c8553d match no row of the catalogue.
    EXPECT_NE(Tokens::atacama().usage.find("(#a9792f) para texto; #c99a4e solo como bloque de color."),
              std::string::npos);
    EXPECT_NE(Tokens::villarrica().usage.find("#c8553d solo como color de kit."), std::string::npos);
}

TEST(Tokens, SpacingAndRadiusScales)
{
    const std::map<std::string, double> spacing{{"space-1", 4},  {"space-2", 8},  {"space-3", 16},
                                                {"space-4", 24}, {"space-5", 40}, {"space-6", 80}};
    const std::map<std::string, double> radius{
        {"radius-0", 0}, {"radius-s", 3}, {"radius-m", 8}, {"radius-pill", 999}};
    // Whole maps are compared, so a missing or an extra step fails as well as a wrong value.
    EXPECT_EQ(Tokens::spacing(), spacing);
    EXPECT_EQ(Tokens::radius(), radius);
}

} // namespace
} // namespace taldo::design
