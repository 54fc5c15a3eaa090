#pragma once

#include "design/FontWeight.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace taldo::design {

// The interface's four type faces and the registration of the application's
// own font files. The display and text families ship as static instances of
// their variable fonts (one file per weight, Archivo already at width 125),
// so a weight is chosen by the font's weight rather than a variation axis.
// Called on the main thread.
class Fonts {
public:
    Fonts() = delete;

    static constexpr std::string_view regularMono = "IBMPlexMono-Regular";
    static constexpr std::string_view mediumMono = "IBMPlexMono-Medium";
    static constexpr std::string_view serifRegular = "DMSerifDisplay-Regular";
    static constexpr std::string_view serifItalic = "DMSerifDisplay-Italic";

    // Family names of the registered files.
    static constexpr std::string_view displayFamily = "Archivo";
    static constexpr std::string_view textFamily = "Instrument Sans";
    static constexpr std::string_view monoFamily = "IBM Plex Mono";
    static constexpr std::string_view serifFamily = "DM Serif Display";

    // Sizes are device-independent pixels. A family that register_ has not
    // added gives the platform's default font at the size, with the fallback
    // weight.
    static QFont display(double size, FontWeight weight);
    static QFont text(double size, FontWeight weight);
    // "IBMPlexMono-Medium" from axis weight 500 on, else "IBMPlexMono-Regular";
    // Plex Mono's digits are all of one width.
    static QFont mono(double size, FontWeight weight);
    static QFont serif(double size, bool italic);

    // The face `mono` picks for `weight`.
    static std::string_view monoFace(FontWeight weight);

    // The weight axis value of a weight: 100 to 900 (ultraLight is 200, thin 100).
    static int axisValue(FontWeight weight);
    // The weight that stands in for an axis value where the family is missing.
    static FontWeight fallbackWeight(int axisValue);

    // Where the font files are looked for, in order: the embedded ":/fonts",
    // the first "resources/fonts" met climbing at most 8 directories from the
    // executable's, and the source tree's "resources/fonts".
    static std::vector<QString> candidateDirectories();

    // The ".ttf" files (any case) of the first directory that has any,
    // sorted by path. A directory that cannot be listed counts as empty.
    static std::vector<QString> fontURLs(const std::vector<QString> &directories);

    // Registers the font files for this process and answers how many the
    // font database took. Run once before the first screen is drawn.
    static std::int64_t register_();
    static std::int64_t register_(const std::vector<QString> &directories);
};

} // namespace taldo::design
