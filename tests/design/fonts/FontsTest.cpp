/*
 * Tests how a font request ends in a real font file: the search for a directory, registration with
 * Qt, and the choice of face and weight. Registration lasts for the whole process, so order
 * matters: the fallback test has to run while Archivo is unknown, and the test after it calls
 * registerGenerated to bring the family in. Some checks need the 17 generated fonts in the source
 * tree, while the search test makes do with dummy files in a temporary directory.
 */
#include "support/TestPaths.h"
#include "design/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace taldo::design {
namespace {

const QString generated = taldo::test::qSourcePath("resources/fonts");

// The fonts made by scripts/make-fonts, registered from the source tree.
void registerGenerated()
{
    // Registration is shared by the whole process, so a later call has nothing left to do.
    if (QFontDatabase::hasFamily("Archivo"))
        return;
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on
    // without the fonts.
    ASSERT_EQ(Fonts::register_({generated}), 17)
        << "the generated fonts are missing from resources/fonts: run scripts/make-fonts";
}

// Weight class and width class of the font file a QFont resolves to.
std::pair<int, int> os2Classes(const QFont &font)
{
    // The OS/2 table holds big-endian 16-bit numbers, with the weight class at byte 4 and the
    // width class at byte 6. A font without that table gives too few bytes, and the pair {0, 0}
    // matches no expected row.
    const QByteArray os2 = QRawFont::fromFont(font).fontTable("OS/2");
    if (os2.size() < 8)
        return {0, 0};
    // The casts keep a byte above 127 from turning negative where char is signed: 02 BC has to
    // give 2 x 256 + 188 = 700.
    auto u16 = [&](int at) { return (static_cast<quint8>(os2[at]) << 8) | static_cast<quint8>(os2[at + 1]); };
    return {u16(4), u16(6)};
}

// Returns void because ASSERT needs that. QFile writes out and closes the file when it goes out of
// scope, so it is complete once this returns.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(Fonts, AxisValuesAndFallbackWeights)
{
    // thin is the lightest at 100, below ultraLight at 200.
    const std::pair<FontWeight, int> axes[] = {
        {FontWeight::ultraLight, 200}, {FontWeight::thin, 100},    {FontWeight::light, 300},
        {FontWeight::regular, 400},    {FontWeight::medium, 500},  {FontWeight::semibold, 600},
        {FontWeight::bold, 700},       {FontWeight::heavy, 800},   {FontWeight::black, 900},
    };
    for (const auto &[weight, axis] : axes)
        EXPECT_EQ(Fonts::axisValue(weight), axis);

    // The limits 250, 450, 550 and 650 belong to the heavier side. Both ends are cut off: 100
    // becomes light and 900 becomes bold.
    const std::pair<int, FontWeight> fallbacks[] = {
        {100, FontWeight::light},    {249, FontWeight::light},   {250, FontWeight::regular},
        {449, FontWeight::regular},  {450, FontWeight::medium},  {549, FontWeight::medium},
        {550, FontWeight::semibold}, {649, FontWeight::semibold}, {650, FontWeight::bold},
        {900, FontWeight::bold},
    };
    for (const auto &[axis, weight] : fallbacks)
        EXPECT_EQ(Fonts::fallbackWeight(axis), weight) << axis;

    // Mono requests meet two faces here: semibold shares the Medium face, and light shares
    // Regular.
    EXPECT_EQ(Fonts::monoFace(FontWeight::semibold), Fonts::mediumMono);
    EXPECT_EQ(Fonts::monoFace(FontWeight::medium), "IBMPlexMono-Medium");
    EXPECT_EQ(Fonts::monoFace(FontWeight::regular), "IBMPlexMono-Regular");
    EXPECT_EQ(Fonts::monoFace(FontWeight::light), Fonts::regularMono);
}

TEST(Fonts, SearchTakesTheFirstDirectoryWithTtfFilesSortedByPath)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString otfOnly = root.filePath("otf");
    const QString fonts = root.filePath("fonts");
    const QString later = root.filePath("later");
    // nested.ttf is a directory with the name of a font, which the search must not list as a file.
    for (const QString &dir : {otfOnly, fonts, later, fonts + "/nested.ttf"})
        ASSERT_TRUE(QDir().mkpath(dir));
    write(otfOnly + "/a.otf", "x");
    write(fonts + "/b.TTF", "x");
    write(fonts + "/a.ttf", "x");
    write(fonts + "/c.ttf.txt", "x");
    write(later + "/0.ttf", "x");

    // The extension matches in either case but has to come last, so b.TTF counts and c.ttf.txt
    // does not. A missing directory and one with just an .otf file are passed over. Once fonts has
    // answered, later is not added to it.
    const std::vector<QString> expected{fonts + "/a.ttf", fonts + "/b.TTF"};
    EXPECT_EQ(Fonts::fontURLs({root.filePath("missing"), otfOnly, fonts, later}), expected);
    EXPECT_EQ(Fonts::fontURLs({later, fonts}), std::vector<QString>{later + "/0.ttf"});
    EXPECT_TRUE(Fonts::fontURLs({otfOnly, root.filePath("missing")}).empty());
    EXPECT_TRUE(Fonts::fontURLs({}).empty());
}

TEST(Fonts, CandidatesStartWithTheEmbeddedFontsAndEndInTheSourceTree)
{
    const auto candidates = Fonts::candidateDirectories();
    ASSERT_GE(candidates.size(), 2u);
    // A path that starts with :/ lies in the Qt resources built into the program.
    EXPECT_EQ(candidates.front(), ":/fonts");
    // canonicalPath resolves links and dot segments, so two spellings of one directory compare as
    // equal.
    EXPECT_EQ(QDir(candidates.back()).canonicalPath(), QDir(generated).canonicalPath());
    // The build embeds the generated set, so the search stops at the first.
    const auto files = Fonts::fontURLs(candidates);
    ASSERT_EQ(files.size(), 17u) << "the generated fonts are missing: run scripts/make-fonts";
    EXPECT_EQ(files.front(), ":/fonts/Archivo-Black.ttf");
}

TEST(Fonts, ANonFontFileIsSkippedAndNotCounted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(generated + "/IBMPlexMono-Regular.ttf", dir.filePath("b.ttf")))
        << "run scripts/make-fonts";
    // a.ttf sorts before b.ttf, so the bad file is met first and must not end the registration.
    // The one face added is mono, so the later checks for Archivo still hold.
    write(dir.filePath("a.ttf"), "not a font");
    EXPECT_EQ(Fonts::register_({dir.path()}), 1);
    EXPECT_EQ(Fonts::register_({dir.filePath("missing")}), 0);
}

TEST(Fonts, UnregisteredFamiliesFallBackToTheDefaultFontAtTheFallbackWeight)
{
    // Runs before any test of this program registers the display family.
    ASSERT_FALSE(QFontDatabase::hasFamily("Archivo"));
    // heavy is 800 on the axis, which fallbackWeight turns into bold. In the same way ultraLight
    // at 200 becomes light, while medium at 500 stays medium.
    const QFont heavy = Fonts::display(30, FontWeight::heavy);
    EXPECT_EQ(heavy.weight(), QFont::Bold);
    EXPECT_NE(heavy.family(), "Archivo");
    EXPECT_EQ(heavy.pixelSize(), 30);
    EXPECT_EQ(Fonts::text(14, FontWeight::ultraLight).weight(), QFont::Light);
    EXPECT_EQ(Fonts::text(14, FontWeight::medium).weight(), QFont::Medium);
}

TEST(Fonts, RegisteredFacesAndTheirFiles)
{
    registerGenerated();
    // The Archivo files carry width class 7, which is expanded on the OS/2 scale, and the others
    // carry 5, which is normal. The mono rows show the two-face rule: light resolves to 400 and
    // semibold to 500.
    const struct {
        QFont font;
        QString family;
        int weightClass;
        int widthClass;
    } rows[] = {
        {Fonts::display(32, FontWeight::heavy), "Archivo", 800, 7},
        {Fonts::display(32, FontWeight::semibold), "Archivo", 600, 7},
        {Fonts::display(32, FontWeight::thin), "Archivo", 100, 7},
        {Fonts::text(14, FontWeight::regular), "Instrument Sans", 400, 5},
        {Fonts::text(14, FontWeight::bold), "Instrument Sans", 700, 5},
        {Fonts::mono(11, FontWeight::light), "IBM Plex Mono", 400, 5},
        {Fonts::mono(11, FontWeight::semibold), "IBM Plex Mono", 500, 5},
        {Fonts::serif(40, false), "DM Serif Display", 400, 5},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.family.toStdString() + " " + std::to_string(row.weightClass));
        // QFontInfo names the family that Qt matched, while QFont::weight() repeats what was asked
        // for. The table read from the file then shows whether the face really has that weight and
        // width.
        EXPECT_EQ(QFontInfo(row.font).family(), row.family);
        EXPECT_EQ(row.font.weight(), row.weightClass);
        EXPECT_EQ(os2Classes(row.font), std::make_pair(row.weightClass, row.widthClass));
    }
    EXPECT_EQ(Fonts::display(32, FontWeight::heavy).pixelSize(), 32);
    EXPECT_EQ(QFontInfo(Fonts::mono(11, FontWeight::medium)).styleName(), "Medium");
    EXPECT_EQ(QFontInfo(Fonts::mono(11, FontWeight::regular)).styleName(), "Regular");
    EXPECT_TRUE(QFontInfo(Fonts::serif(40, true)).italic());
    EXPECT_EQ(QFontInfo(Fonts::serif(40, true)).styleName(), "Italic");
    EXPECT_TRUE(QFontInfo(Fonts::mono(11, FontWeight::regular)).fixedPitch());
}

} // namespace
} // namespace taldo::design
