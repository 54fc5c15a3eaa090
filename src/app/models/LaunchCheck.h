#pragma once

#include "core/program/TrainerProgram.h"

#include <exception>
#include <string>
#include <variant>

namespace taldo::app {

// Whether a library workout can be ridden now: the compiled program, a
// threshold the athlete lacks, or why the workout cannot be compiled; each
// refusal with its Spanish text.
struct LaunchCheck {
    struct Ready {
        core::TrainerProgram program;
        friend bool operator==(const Ready &, const Ready &) = default;
    };
    struct Missing {
        std::string text;
        friend bool operator==(const Missing &, const Missing &) = default;
    };
    struct Invalid {
        std::string text;
        friend bool operator==(const Invalid &, const Invalid &) = default;
    };

    std::variant<Ready, Missing, Invalid> value;

    static LaunchCheck ready(core::TrainerProgram program) { return {Ready{std::move(program)}}; }
    static LaunchCheck missing(std::string text) { return {Missing{std::move(text)}}; }
    static LaunchCheck invalid(std::string text) { return {Invalid{std::move(text)}}; }
    // The check a failed compile gives: a missing threshold by its metric, a
    // structure error by its message, anything else one general text.
    static LaunchCheck failure(const std::exception_ptr &error);

    bool isReady() const { return std::holds_alternative<Ready>(value); }
    const core::TrainerProgram *program() const;
    // The refusal's text; empty when ready.
    std::string text() const;

    friend bool operator==(const LaunchCheck &, const LaunchCheck &) = default;
};

} // namespace taldo::app
