/*
 * Edits a draft's item list through functions that take the list by value and return the changed
 * one. itemActions() and innerActions() bind these edits to a row's position and offer those that
 * fit the list at that moment. When such an action runs, it reads the draft's list afresh, applies
 * the edit and hands the result to setItems(), the one place here where the draft changes.
 * Positions can be out of date by then, so an edit whose index is out of range returns the list
 * unchanged.
 */
#include "app/screens/library/StepListEditor.h"

#include "app/models/WorkoutDraft.h"

#include <algorithm>

namespace taldo::app {

using Items = std::vector<EditableItem>;

namespace {

core::LocalStep powerStep(core::StepKind kind, double duration, double lo, double hi)
{
    // Starting from the default step leaves the fields not set here at their defaults; lo and hi
    // are percentages of FTP.
    auto step = EditableItem::defaultStep();
    step.kind = kind;
    step.duration_s = duration;
    step.target = core::Target{core::TargetType::power, lo, hi, "pct_ftp"};
    return step;
}

// An action that applies `change` to the draft's list as it is when it runs.
template <class F>
StepActions::Action apply(WorkoutDraft &draft, F change)
{
    // The action can outlive the draft, so it holds a QPointer and does nothing once the draft is
    // gone.
    return [draft = QPointer<WorkoutDraft>(&draft), change] {
        if (draft)
            draft->setItems(change(draft->editableItems()));
    };
}

} // namespace

EditableItem StepListEditor::newRepeat()
{
    // Three rounds of 60 s work and 300 s rest: 3 × 360 s = 1080 s, or 18 minutes.
    return EditableItem::repeat(3, {powerStep(core::StepKind::work, 60, 105, 110),
                                    powerStep(core::StepKind::rest, 300, 50, 55)});
}

std::optional<std::size_t> StepListEditor::indexOf(const Items &items, const core::Uuid &id)
{
    // An id stays with its item when positions shift, so look the index up again after the list
    // changes. With equal ids the first match wins.
    const auto found = std::find_if(items.begin(), items.end(), [&](const EditableItem &i) { return i.id == id; });
    if (found == items.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - items.begin());
}

std::optional<std::size_t> StepListEditor::stepIndexOf(const EditableItem &item, const core::Uuid &id)
{
    const auto &steps = item.steps;
    const auto found = std::find_if(steps.begin(), steps.end(), [&](const EditableStep &s) { return s.id == id; });
    if (found == steps.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - steps.begin());
}

Items StepListEditor::withCount(Items items, std::size_t index, std::int64_t times)
{
    // The count is stored as given, zero and negative values included.
    if (index < items.size())
        items[index].times = times;
    return items;
}

Items StepListEditor::withStep(Items items, std::size_t index, std::size_t stepIndex, core::LocalStep step)
{
    // Only the content is replaced and the entry keeps its id, so RepeatStepsModel::update() sees
    // the same rows and reports a changed row instead of a reset. The index test has to come
    // first, since the second test already reads items[index].
    if (index < items.size() && stepIndex < items[index].steps.size())
        items[index].steps[stepIndex].step = std::move(step);
    return items;
}

Items StepListEditor::appendStep(Items items)
{
    items.push_back(EditableItem::plain(EditableItem::defaultStep()));
    return items;
}

Items StepListEditor::appendRepeat(Items items)
{
    items.push_back(newRepeat());
    return items;
}

Items StepListEditor::appendInnerStep(Items items, std::size_t index)
{
    if (index < items.size())
        items[index].steps.push_back(EditableItem::newStep(EditableItem::defaultStep()));
    return items;
}

Items StepListEditor::swapItems(Items items, std::size_t a, std::size_t b)
{
    if (a < items.size() && b < items.size())
        std::swap(items[a], items[b]);
    return items;
}

Items StepListEditor::duplicateItem(Items items, std::size_t index)
{
    if (index < items.size()) {
        // Copied before the insert, which can move the vector's elements; index + 1 puts the copy
        // right below its source.
        auto copy = items[index].duplicated();
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(copy));
    }
    return items;
}

Items StepListEditor::removeItem(Items items, std::size_t index)
{
    if (index < items.size())
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    return items;
}

Items StepListEditor::swapSteps(Items items, std::size_t index, std::size_t a, std::size_t b)
{
    if (index < items.size() && a < items[index].steps.size() && b < items[index].steps.size())
        std::swap(items[index].steps[a], items[index].steps[b]);
    return items;
}

Items StepListEditor::duplicateStep(Items items, std::size_t index, std::size_t stepIndex)
{
    if (index < items.size() && stepIndex < items[index].steps.size()) {
        auto &steps = items[index].steps;
        // Takes the content alone and lets newStep() build the entry around it. Copying the whole
        // entry would give two rows the same id, and stepIndexOf() would find only the first.
        auto copy = EditableItem::newStep(steps[stepIndex].step);
        steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(stepIndex) + 1, std::move(copy));
    }
    return items;
}

Items StepListEditor::removeStep(Items items, std::size_t index, std::size_t stepIndex)
{
    if (index < items.size() && stepIndex < items[index].steps.size())
        items[index].steps.erase(items[index].steps.begin() + static_cast<std::ptrdiff_t>(stepIndex));
    return items;
}

StepActions StepListEditor::itemActions(WorkoutDraft &draft, std::size_t index)
{
    const std::size_t n = draft.editableItems().size();
    StepActions actions;
    // With three items, index 0 gets no moveUp and index 2 no moveDown, as 2 + 1 < 3 is false.
    // Adding to the index instead of subtracting from n avoids unsigned wrap-around on an empty
    // list.
    if (index > 0)
        actions.moveUp = apply(draft, [index](Items items) { return swapItems(std::move(items), index, index - 1); });
    if (index + 1 < n)
        actions.moveDown = apply(draft, [index](Items items) { return swapItems(std::move(items), index, index + 1); });
    actions.duplicate = apply(draft, [index](Items items) { return duplicateItem(std::move(items), index); });
    // The last remaining item offers no delete. This is decided when the actions are made;
    // removeItem() itself would empty the list.
    if (n >= 2)
        actions.delete_ = apply(draft, [index](Items items) { return removeItem(std::move(items), index); });
    return actions;
}

StepActions StepListEditor::innerActions(WorkoutDraft &draft, std::size_t index, std::size_t stepIndex)
{
    const auto &items = draft.editableItems();
    // A repeat index past the end counts as having no steps, so moveDown and delete_ are absent;
    // duplicate is still offered, but duplicateStep() then changes nothing.
    const std::size_t m = index < items.size() ? items[index].steps.size() : 0;
    StepActions actions;
    if (stepIndex > 0)
        actions.moveUp = apply(draft, [index, stepIndex](Items items) {
            return swapSteps(std::move(items), index, stepIndex, stepIndex - 1);
        });
    if (stepIndex + 1 < m)
        actions.moveDown = apply(draft, [index, stepIndex](Items items) {
            return swapSteps(std::move(items), index, stepIndex, stepIndex + 1);
        });
    actions.duplicate =
        apply(draft, [index, stepIndex](Items items) { return duplicateStep(std::move(items), index, stepIndex); });
    // The only step of a repeat offers no delete here; the repeat as a whole is removed through
    // itemActions().
    if (m >= 2)
        actions.delete_ =
            apply(draft, [index, stepIndex](Items items) { return removeStep(std::move(items), index, stepIndex); });
    return actions;
}

} // namespace taldo::app
