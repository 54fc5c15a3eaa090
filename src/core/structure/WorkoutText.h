#pragma once

// The workout text language: one step per line ("10' 200w", "5km 75% rest",
// "20' rampa 50-80% @90rpm -- Nombre // notas"), one-level repeats written
// as a block ("3x (" ... ")") or on one line ("3x 4' 105% / 2' 50%"), and
// "#" comments. parse() reads a text into a validated structure; render()
// writes a structure back in the same language.

#include "core/structure/LocalStructure.h"

#include <string>
#include <string_view>

namespace taldo::core::WorkoutText {

// The notes of an all-out step: "all-out" in the text stands for exactly this.
inline constexpr std::string_view allOutNote = "Máximo esfuerzo sostenible, parejo de principio a fin.";

// Throws StructureError: with the 1-based line for errors of a line, without
// a line for the final check of the whole structure.
LocalStructure parse(std::string_view text);

// Lines joined by "\n", no line feed after the last. Never fails; see
// checkRenderable() for what reads back.
std::string render(const LocalStructure &structure);

// Throws StructureError (no line) when a step's name or notes hold "#", "//"
// or a line break, which the text cannot carry.
void checkRenderable(const LocalStructure &structure);

} // namespace taldo::core::WorkoutText
