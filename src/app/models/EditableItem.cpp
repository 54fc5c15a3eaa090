/*
 * Converts a workout structure into rows with identities for editing, and back into a structure
 * without them. items and structure are the two directions, and the small factories between them
 * give each new item and step its own random id. A repeat of 3 with two steps becomes one item
 * holding two rows, and returns as the same repeat.
 */
#include "app/models/EditableItem.h"

namespace taldo::app {

using core::LocalItem;
using core::LocalStep;
using core::LocalStructure;

EditableStep EditableItem::newStep(LocalStep step) { return {core::Uuid::random(), std::move(step)}; }

EditableItem EditableItem::plain(LocalStep step) { return {core::Uuid::random(), std::nullopt, {newStep(std::move(step))}}; }

EditableItem EditableItem::repeat(std::int64_t times, std::vector<LocalStep> steps)
{
    EditableItem item{core::Uuid::random(), times, {}};
    item.steps.reserve(steps.size());
    for (auto &step : steps)
        item.steps.push_back(newStep(std::move(step)));
    return item;
}

std::vector<EditableItem> EditableItem::items(const LocalStructure &structure)
{
    std::vector<EditableItem> out;
    out.reserve(structure.items.size());
    for (const auto &element : structure.items) {
        // An element that is not a repeat is taken to be a step, so asStep is dereferenced without
        // a test.
        if (const auto *repeat = element.asRepeat())
            out.push_back(EditableItem::repeat(repeat->times, repeat->steps));
        else
            out.push_back(plain(*element.asStep()));
    }
    return out;
}

LocalStructure EditableItem::structure(const std::vector<EditableItem> &items)
{
    LocalStructure out;
    out.items.reserve(items.size());
    for (const auto &item : items) {
        // The presence of `times` decides, not the number of steps: a repeat of 1 with one step
        // stays a repeat.
        if (item.times) {
            std::vector<LocalStep> steps;
            steps.reserve(item.steps.size());
            for (const auto &row : item.steps)
                steps.push_back(row.step);
            out.items.push_back(LocalItem::repeat(*item.times, std::move(steps)));
        } else if (!item.steps.empty()) {
            // A plain item without steps is skipped, so the structure can have fewer items than
            // the list has rows.
            out.items.push_back(LocalItem::step(item.steps.front().step));
        }
    }
    return out;
}

const LocalStep &EditableItem::defaultStep()
{
    // Built once, on the first call, and shared by the callers; copy it before changing anything.
    static const LocalStep step{.kind = core::StepKind::work,
                                .duration_s = 300,
                                .target = core::Target{core::TargetType::power, 70, 75, "pct_ftp"}};
    return step;
}

EditableItem EditableItem::duplicated() const
{
    // The item and its rows all get new ids. Equality compares ids too, so the copy is not equal
    // to its original.
    EditableItem copy{core::Uuid::random(), times, {}};
    copy.steps.reserve(steps.size());
    for (const auto &row : steps)
        copy.steps.push_back(newStep(row.step));
    return copy;
}

} // namespace taldo::app
