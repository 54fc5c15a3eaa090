#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace taldo::app {

// The layout that wraps chips onto as many lines as they need, in order,
// `spacing` apart both along a line and between lines. A chip wider than
// the width sits alone on its line; none is dropped or shrunk.
struct ChipFlow {
    ChipFlow() = delete;

    struct Size {
        double width = 0;
        double height = 0;
        friend bool operator==(const Size &, const Size &) = default;
    };
    struct Point {
        double x = 0;
        double y = 0;
        friend bool operator==(const Point &, const Point &) = default;
    };
    struct Row {
        std::vector<std::size_t> indices;
        double width = 0;
        double height = 0;
        friend bool operator==(const Row &, const Row &) = default;
    };

    // The lines for an available width.
    static std::vector<Row> arrange(double width, const std::vector<Size> &sizes, double spacing);
    // No proposed width puts everything on one line, as wide as it needs.
    static Size sizeThatFits(std::optional<double> width, const std::vector<Size> &sizes, double spacing);
    // The top-left corner of every chip inside a box whose corner is (0, 0).
    static std::vector<Point> place(double width, const std::vector<Size> &sizes, double spacing);
};

} // namespace taldo::app
