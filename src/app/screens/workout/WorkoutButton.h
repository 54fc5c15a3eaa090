#pragma once

#include <QString>

#include <string>

namespace taldo::app {

// One ride command button: its title as stored (shown upper-cased), its tone
// and whether it can be pressed.
struct WorkoutButton {
    enum class Tone { normal, prominent, danger };

    std::string title;
    Tone tone = Tone::normal;
    bool enabled = true;

    QString shownTitle() const { return QString::fromStdString(title).toUpper(); }

    friend bool operator==(const WorkoutButton &, const WorkoutButton &) = default;
};

} // namespace taldo::app
