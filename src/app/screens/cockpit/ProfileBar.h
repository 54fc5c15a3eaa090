#pragma once

#include "core/player/PlayerState.h"
#include "core/program/TrainerProgram.h"
#include "design/ColorScheme.h"

#include <QColor>
#include <QLineF>
#include <QPolygonF>
#include <QSizeF>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace taldo::app {

// The whole workout as one strip: a block per step, as wide as its share of
// the time (an untimed step counts 300 s) and as high as its power on a scale
// topped at 1.1 × the larger of the highest level and the FTP (a step without
// a level sits at a quarter, every block at least 4 points), coloured by its
// zone; ridden blocks faded, a 2-point marker through the current one.
struct ProfileBar {
    struct Block {
        QPolygonF outline;  // (x, H) → (x, H − h1) → (x + w, H − h2) → (x + w, H)
        QColor color;
        double opacity = 1;
        friend bool operator==(const Block &, const Block &) = default;
    };

    static constexpr double untimedSeconds = 300;
    static constexpr double ridden = 0.45;
    static constexpr double minimumHeight = 4;
    static constexpr double markerWidth = 2;
    static constexpr double emptyMinimumHeight = 48;
    static constexpr const char *emptyText = "Sesión libre: sin bloques";

    std::vector<Block> blocks;
    std::optional<QLineF> marker;
    // The marker is stroked right after this block, under the blocks that follow.
    std::size_t markerAfter = 0;
    QColor markerColor;

    static ProfileBar geometry(const core::TrainerProgram &program, const core::PlayerState &player, QSizeF size,
                               design::ColorScheme scheme);
    // "Perfil de la sesión, paso 2 de 5".
    static std::string accessibleName(const core::TrainerProgram &program, const core::PlayerState &player);
    void paint(QPainter &painter) const;

    friend bool operator==(const ProfileBar &, const ProfileBar &) = default;
};

} // namespace taldo::app
