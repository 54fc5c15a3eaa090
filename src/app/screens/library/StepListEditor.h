#pragma once

#include "app/models/EditableItem.h"
#include "app/screens/library/StepActions.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <vector>

namespace taldo::app {

class WorkoutDraft;

// The steps mode of the workout editor: rows are the draft's items, every
// change is made on a copy of the whole list and handed to the draft in one
// call. The list operations are pure; the actions read the draft's list
// when they run. Main thread.
class StepListEditor {
public:
    static constexpr std::int64_t countMin = 1;
    static constexpr std::int64_t countMax = 100;

    // "Añadir repetición": 3 × (60 s at 105-110 %, 300 s rest at 50-55 %).
    static EditableItem newRepeat();

    // The index of the first item (or step of item `index`) with the id.
    static std::optional<std::size_t> indexOf(const std::vector<EditableItem> &items, const core::Uuid &id);
    static std::optional<std::size_t> stepIndexOf(const EditableItem &item, const core::Uuid &id);

    // The repeat count as the field and the stepper show it: 1 without one.
    static std::int64_t count(const EditableItem &item) { return item.times.value_or(1); }

    // ---- pure list operations (an index out of range changes nothing) ------
    static std::vector<EditableItem> withCount(std::vector<EditableItem> items, std::size_t index, std::int64_t times);
    static std::vector<EditableItem> withStep(std::vector<EditableItem> items, std::size_t index, std::size_t stepIndex,
                                              core::LocalStep step);
    static std::vector<EditableItem> appendStep(std::vector<EditableItem> items);
    static std::vector<EditableItem> appendRepeat(std::vector<EditableItem> items);
    static std::vector<EditableItem> appendInnerStep(std::vector<EditableItem> items, std::size_t index);
    static std::vector<EditableItem> swapItems(std::vector<EditableItem> items, std::size_t a, std::size_t b);
    static std::vector<EditableItem> duplicateItem(std::vector<EditableItem> items, std::size_t index);
    static std::vector<EditableItem> removeItem(std::vector<EditableItem> items, std::size_t index);
    static std::vector<EditableItem> swapSteps(std::vector<EditableItem> items, std::size_t index, std::size_t a,
                                               std::size_t b);
    static std::vector<EditableItem> duplicateStep(std::vector<EditableItem> items, std::size_t index,
                                                   std::size_t stepIndex);
    static std::vector<EditableItem> removeStep(std::vector<EditableItem> items, std::size_t index,
                                                std::size_t stepIndex);

    // ---- the actions a row offers, decided from the list as it is now -------
    // Move up after the first, move down before the last, duplicate always,
    // delete while the list holds two or more.
    static StepActions itemActions(WorkoutDraft &draft, std::size_t index);
    static StepActions innerActions(WorkoutDraft &draft, std::size_t index, std::size_t stepIndex);
};

} // namespace taldo::app
