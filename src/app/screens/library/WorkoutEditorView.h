#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace taldo::app {

// The workout editor screen: name, folder, tags and description, the
// structure as text or as steps, and the preview with its estimate.
class WorkoutEditorView {
public:
    static constexpr std::string_view helpLine =
        "Una línea por paso: 10' 55-65% warmup · 3x (30\" 120% / 90\" 60% @95rpm) · 8' rampa 60-95% · 5' libre";
    static constexpr std::string_view notRenderableHint = "Edita este entrenamiento en la pestaña Pasos.";

    // "Nuevo entrenamiento" for a draft without a stored copy, else
    // "Editar · revisión " and the revision.
    static std::string title(bool isNew, std::int64_t revision)
    {
        return isNew ? std::string("Nuevo entrenamiento") : "Editar · revisión " + std::to_string(revision);
    }
};

} // namespace taldo::app
