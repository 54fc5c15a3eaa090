/*
 * Checks how an error raised while preparing a workout becomes a message for the rider, and how a
 * ready check carries its program instead. The error type chooses between a missing threshold, an
 * invalid structure with its own message, and a general text for the rest. The capitalising helper
 * used for such messages is tested at the end.
 */
#include "app/models/LaunchCheck.h"

#include "app/support/SentenceStart.h"
#include "core/structure/StructureError.h"
#include "core/structure/Thresholds.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace taldo::app {
namespace {

TEST(LaunchCheck, Texts)
{
    // Exception pointers let errors of unrelated types share one table, and failure() has to find
    // out the type again from the pointer.
    const struct {
        std::exception_ptr error;
        LaunchCheck check;
    } rows[] = {
        {std::make_exception_ptr(core::MissingThreshold("ftp")),
         LaunchCheck::missing("Falta tu FTP: inicia sesión y sincroniza")},
        {std::make_exception_ptr(core::MissingThreshold("lthr")),
         LaunchCheck::missing("Falta tu umbral de lactato (LTHR): inicia sesión y sincroniza")},
        {std::make_exception_ptr(core::MissingThreshold("hr_max")),
         LaunchCheck::missing("Falta tu FC máxima: inicia sesión y sincroniza")},
        {std::make_exception_ptr(core::StructureError("ásperas rampas", 3)), LaunchCheck::invalid("Ásperas rampas")},
        {std::make_exception_ptr(core::StructureError("")), LaunchCheck::invalid("")},
        {std::make_exception_ptr(std::runtime_error("x")),
         LaunchCheck::invalid("No se pudo preparar el entrenamiento.")},
    };
    for (const auto &row : rows) {
        const auto check = LaunchCheck::failure(row.error);
        EXPECT_EQ(check, row.check) << row.check.text();
        EXPECT_FALSE(check.isReady());
        EXPECT_EQ(check.program(), nullptr);
    }
    core::TrainerProgram program;
    program.title = "x";
    const auto ready = LaunchCheck::ready(program);
    EXPECT_TRUE(ready.isReady());
    EXPECT_EQ(*ready.program(), program);
    EXPECT_EQ(ready.text(), "");
    // Two ready checks with different programs are unequal, so comparing checks takes in the
    // program and not just the state.
    EXPECT_NE(ready, LaunchCheck::ready({}));
}

TEST(SentenceStart, UpperCasesTheFirstCharacterOnly)
{
    EXPECT_EQ(sentenceStart("el entrenamiento necesita un nombre"), "El entrenamiento necesita un nombre");
    // In UTF-8 this first letter takes two bytes, so upper-casing a single byte would not do.
    EXPECT_EQ(sentenceStart("élan vital"), "Élan vital");
    // Capitals further on stay as they are.
    EXPECT_EQ(sentenceStart("ya Está"), "Ya Está");
    EXPECT_EQ(sentenceStart("1 paso"), "1 paso");
    EXPECT_EQ(sentenceStart(""), "");
}

} // namespace
} // namespace taldo::app
