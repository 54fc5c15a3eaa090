#pragma once

// The model behind the workout editor: the workout is edited as text or as
// steps, and this value keeps both sides consistent. `structure` is always
// the last valid structure and is what gets saved. Owned and mutated in place
// by the editor; no effects outside itself.

#include "core/structure/LocalStructure.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace taldo::core {

struct WorkoutEditorState {
    enum class Mode { text, steps };
    static constexpr std::array<Mode, 2> allModes{Mode::text, Mode::steps};

    Mode mode = Mode::text;
    LocalStructure structure;
    std::string text;
    // The last failed parse of `text`, as "línea N: mensaje" when it has a line.
    std::optional<std::string> textError;
    // Why `structure` cannot be shown as text.
    std::optional<std::string> notRenderable;
    // The last failed validation of an edited structure.
    std::optional<std::string> stepsError;
    bool parsePending = false;
    bool isDirty = false;

    // Opens on the text side, or on the steps side when the structure cannot
    // be written as text.
    explicit WorkoutEditorState(LocalStructure structure = {}, bool dirty = false);

    void editText(std::string newText);
    void commitParse();
    void editSteps(LocalStructure edited);
    void markEdited() { isDirty = true; }
    void markSaved() { isDirty = false; }

    // A refusal to show, or nothing when the switch went through.
    std::optional<std::string> switchTo(Mode target);
    // A refusal to show, or nothing when `structure` may be saved.
    std::optional<std::string> prepareSave();

    friend bool operator==(const WorkoutEditorState &, const WorkoutEditorState &) = default;

private:
    bool render();
    // Parses `text`; on failure sets textError and returns false.
    bool parseText();
};

constexpr auto enumNames(WorkoutEditorState::Mode)
{
    using P = std::pair<WorkoutEditorState::Mode, std::string_view>;
    return std::array{P{WorkoutEditorState::Mode::text, "Texto"}, P{WorkoutEditorState::Mode::steps, "Pasos"}};
}

} // namespace taldo::core
