/*
 * Turns the exception of a failed compile into a refusal with Spanish text, and reads the held
 * variant back as a program pointer or a text.
 */
#include "app/models/LaunchCheck.h"

#include "app/support/SentenceStart.h"
#include "core/structure/StructureError.h"
#include "core/structure/Thresholds.h"

namespace taldo::app {

LaunchCheck LaunchCheck::failure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const core::MissingThreshold &missing) {
        if (missing.metric == "ftp")
            return LaunchCheck::missing("Falta tu FTP: inicia sesión y sincroniza");
        if (missing.metric == "lthr")
            return LaunchCheck::missing("Falta tu umbral de lactato (LTHR): inicia sesión y sincroniza");
        // Every metric other than "ftp" and "lthr" ends here, so a further kind of threshold needs
        // its own branch above.
        return LaunchCheck::missing("Falta tu FC máxima: inicia sesión y sincroniza");
    } catch (const core::StructureError &structure) {
        return LaunchCheck::invalid(sentenceStart(structure.message()));
    } catch (...) {
        return LaunchCheck::invalid("No se pudo preparar el entrenamiento.");
    }
}

const core::TrainerProgram *LaunchCheck::program() const
{
    // The pointer leads into this check's own variant: it holds only while the check lives and
    // `value` is not reassigned.
    const auto *ready = std::get_if<Ready>(&value);
    return ready ? &ready->program : nullptr;
}

std::string LaunchCheck::text() const
{
    if (const auto *missing = std::get_if<Missing>(&value))
        return missing->text;
    if (const auto *invalid = std::get_if<Invalid>(&value))
        return invalid->text;
    return {};
}

} // namespace taldo::app
