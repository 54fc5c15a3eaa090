#pragma once

// The rows of the step list: a workout structure seen as items with
// identities, so that rows can be moved, duplicated and deleted while each
// keeps its form. The identities are made fresh whenever rows are built and
// are never stored.

#include "core/structure/LocalStructure.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace taldo::app {

struct EditableStep {
    core::Uuid id;
    core::LocalStep step;

    friend bool operator==(const EditableStep &, const EditableStep &) = default;
};

struct EditableItem {
    core::Uuid id;
    // None: one plain step (the first of `steps`). A number: a repeat.
    std::optional<std::int64_t> times;
    std::vector<EditableStep> steps;

    // One item per element of the structure, every identity new.
    static std::vector<EditableItem> items(const core::LocalStructure &structure);
    // A plain item gives its first step (none when it has no step); a repeat
    // gives all its steps, also none.
    static core::LocalStructure structure(const std::vector<EditableItem> &items);
    // What "add a step" inserts: work, 300 s at 70-75 % of FTP.
    static const core::LocalStep &defaultStep();

    static EditableStep newStep(core::LocalStep step);
    static EditableItem plain(core::LocalStep step);
    static EditableItem repeat(std::int64_t times, std::vector<core::LocalStep> steps);

    // The same count and steps under new identities.
    EditableItem duplicated() const;

    friend bool operator==(const EditableItem &, const EditableItem &) = default;
};

} // namespace taldo::app
