#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The rules of the tests screen: the header hint, whether the cards may
// schedule, the grid's columns and the fixed texts of the page.
class TestsView {
public:
    TestsView() = delete;

    static constexpr double minimumColumnWidth = 340;
    static constexpr double spacing = 16;

    static constexpr std::string_view emptyCatalogue =
        "El catálogo de tests llega de TALDO. Conéctate con tu cuenta para descargarlo una vez; después funciona "
        "sin conexión.";
    static constexpr std::string_view hrTitle = "Calibración HR 4 × 5'";
    static constexpr std::string_view hrBody =
        "Mide la respuesta de tu frecuencia cardiaca a la potencia: 4 escalones de 5 minutos al 40, 55, 70 y 85 % "
        "de tu CP provisional (o del FTP sin CP).";
    static constexpr std::string_view hrNote =
        "Vive en Biblioteca con la etiqueta «test». La sesión se guarda como entrenamiento; el cálculo automático "
        "de zonas de FC llega en una próxima versión.";

    struct Grid {
        int columns = 1;
        double cellWidth = 0;
        friend bool operator==(const Grid &, const Grid &) = default;
    };

    // The account hint wins over the connection hint.
    static std::optional<std::string> headerHint(bool signedOut, bool online);
    // Scheduling is possible: online and not signed out.
    static bool online(bool signedOut, bool online) { return online && !signedOut; }
    // As many columns of at least 340 points, 16 apart, as fit; at least one.
    static Grid grid(double width);
    static bool emptyCatalogueShown(bool protocolsEmpty, bool hasMetabolic) { return protocolsEmpty && !hasMetabolic; }
};

} // namespace taldo::app
