/*
 * Converts the plan's rows into variant maps and lists for QML, field by field, under the key
 * names QML reads. The cell, column and summary functions build on the chip overloads, which hand
 * a ChipText to the shared helpers of the same name. There is no state, so a changed row has to be
 * converted again.
 */
#include "app/screens/plan/PlanViewData.h"

#include "app/support/ViewValues.h"

namespace taldo::app {

// The namespace is spelled out because the bare name here means the parameter, not a function.
QVariantMap PlanViewData::chip(const ChipText &chip) { return app::chip(chip); }

QVariantList PlanViewData::chips(const std::vector<ChipText> &chips) { return app::chips(chips); }

QVariantList PlanViewData::chips(const std::vector<PlanChip::Value> &values)
{
    // Each value becomes a ChipText first, so that these chips get the same map shape as the
    // others.
    QVariantList out;
    for (const auto value : values)
        out.push_back(chip(ChipText{PlanChip::text(value), PlanChip::tone(value)}));
    return out;
}

// The dereferenced value picks the ChipText overload; passing the optional itself would call this
// function again.
QVariant PlanViewData::chip(const std::optional<ChipText> &c) { return c ? QVariant(chip(*c)) : QVariant(); }

QVariantMap PlanViewData::cell(const MonthCell &c)
{
    QVariantList bars;
    for (const auto &bar : c.bars)
        bars.push_back(QVariantMap{{"id", text(bar.id)}, {"title", text(bar.title)}, {"fill", text(bar.fill)}});
    // An absent "more" goes out as an empty text, so the key is in the map either way. The cast of
    // the number settles on one integer type that QVariant takes directly.
    return {{"day", text(c.day)},
            {"number", static_cast<qlonglong>(c.number)},
            {"isToday", c.isToday},
            {"inMonth", c.inMonth},
            {"inWeek", c.inWeek},
            {"bars", bars},
            {"more", c.more ? text(*c.more) : QString()},
            {"doneMark", c.doneMark},
            {"numberColor", text(c.numberColor)},
            {"background", text(c.background)},
            {"opacity", c.opacity},
            {"spoken", text(c.spoken)}};
}

QVariantMap PlanViewData::column(const DayColumn &c)
{
    QVariantList planned;
    for (const auto &card : c.planned)
        planned.push_back(QVariantMap{{"id", text(card.id)},
                                      {"title", text(card.title)},
                                      {"detail", text(card.detail)},
                                      {"chips", chips(card.chips)},
                                      {"status", chip(card.status)},
                                      {"selected", card.selected},
                                      {"fill", text(card.fill)},
                                      {"spoken", text(card.spoken)}});
    QVariantList done;
    for (const auto &card : c.done)
        done.push_back(QVariantMap{{"id", text(card.id)}, {"title", text(card.title)}, {"detail", text(card.detail)}});
    // A column without an "empty" text sends an empty string, as cell() does for "more".
    return {{"day", text(c.day)},
            {"date", text(c.date)},
            {"isToday", c.isToday},
            {"planned", planned},
            {"done", done},
            {"empty", c.empty ? text(*c.empty) : QString()},
            {"dateColor", text(c.dateColor)},
            {"border", text(c.border)}};
}

QVariantMap PlanViewData::summary(const WeekSummary &s)
{
    return {{"sessions", text(s.sessions)}, {"time", text(s.time)}, {"compliance", chip(s.compliance)}};
}

} // namespace taldo::app
