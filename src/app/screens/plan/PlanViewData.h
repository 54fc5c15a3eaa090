#pragma once

// The plan's presenters hand rows to QML as maps of plain values; these
// convert the C++ rows once, in one place.

#include "app/models/PlanChip.h"
#include "app/screens/plan/CalendarMonth.h"
#include "app/screens/plan/CalendarWeek.h"
#include "app/support/ChipText.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

class PlanViewData {
public:
    PlanViewData() = delete;

    static QString text(const std::string &s) { return QString::fromStdString(s); }
    // { text, tone } with the tone as Design.Tone.
    static QVariantMap chip(const ChipText &chip);
    static QVariantList chips(const std::vector<ChipText> &chips);
    static QVariantList chips(const std::vector<PlanChip::Value> &chips);
    // A chip or null.
    static QVariant chip(const std::optional<ChipText> &chip);

    static QVariantMap cell(const MonthCell &cell);
    static QVariantMap column(const DayColumn &column);
    static QVariantMap summary(const WeekSummary &summary);
};

} // namespace taldo::app
