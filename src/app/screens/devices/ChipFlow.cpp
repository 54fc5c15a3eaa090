/*
 * Breaks a list of sizes into lines greedily, then measures the lines or places their members.
 * Both sizeThatFits and place rely on arrange, so equal arguments give the same line breaks in
 * each.
 */
#include "app/screens/devices/ChipFlow.h"

#include <algorithm>
#include <limits>

namespace taldo::app {

std::vector<ChipFlow::Row> ChipFlow::arrange(double width, const std::vector<Size> &sizes, double spacing)
{
    std::vector<Row> rows;
    Row line;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const Size &size = sizes[i];
        const double needed = line.indices.empty() ? size.width : line.width + spacing + size.width;
        // The test for an empty line lets an oversized chip in and avoids pushing an empty row.
        // With width 100 and spacing 6, widths 40 and 50 need 96 and share a line; a further 30
        // would need 132 and starts the next.
        if (needed > width && !line.indices.empty()) {
            rows.push_back(std::move(line));
            line = Row{};
        }
        line.width = line.indices.empty() ? size.width : line.width + spacing + size.width;
        line.height = std::max(line.height, size.height);
        line.indices.push_back(i);
    }
    if (!line.indices.empty())
        rows.push_back(std::move(line));
    return rows;
}

ChipFlow::Size ChipFlow::sizeThatFits(std::optional<double> width, const std::vector<Size> &sizes, double spacing)
{
    // An infinite width means no finite chip ever wraps.
    const auto rows = arrange(width.value_or(std::numeric_limits<double>::infinity()), sizes, spacing);
    Size out;
    for (const Row &row : rows) {
        out.height += row.height;
        out.width = std::max(out.width, row.width);
    }
    // Without rows the unsigned subtraction would wrap round to a huge number.
    if (!rows.empty())
        out.height += spacing * static_cast<double>(rows.size() - 1);
    // A proposed width is returned as given, even when a chip is wider.
    if (width)
        out.width = *width;
    return out;
}

std::vector<ChipFlow::Point> ChipFlow::place(double width, const std::vector<Size> &sizes, double spacing)
{
    std::vector<Point> points(sizes.size());
    double y = 0;
    for (const Row &row : arrange(width, sizes, spacing)) {
        double x = 0;
        for (const std::size_t i : row.indices) {
            points[i] = {x, y};
            x += sizes[i].width + spacing;
        }
        y += row.height + spacing;
    }
    return points;
}

} // namespace taldo::app
