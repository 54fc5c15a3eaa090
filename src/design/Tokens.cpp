/*
 * Builds the colour catalogue once and serves every named token from it. makeCatalogue() lists the
 * entries in a fixed order, all() keeps them in a function-local static, and the accessors index
 * that vector by position, so entry order and accessor indexes must change together. named()
 * searches by text instead and hands out a copy. The two length scales are likewise built on first
 * use and are read-only to callers.
 */
#include "design/Tokens.h"

namespace taldo::design {

namespace {

// Splits 0xRRGGBB into its channels: 0x7C96FF gives 124, 150 and 255. Bits above the lower 24 are
// ignored, so opacity has to come through `alpha`.
QColor rgb(std::uint32_t hex, int alpha = 255)
{
    return QColor(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                  static_cast<int>(hex & 0xFF), alpha);
}

// Both colours come out opaque, which is why the overlay entry is built without this helper. Dark
// comes before light, and since both are plain integers a swapped pair still compiles.
TokenColor token(const char *name, std::uint32_t dark, std::uint32_t light, const char *usage)
{
    return TokenColor{name, rgb(dark), rgb(light), usage};
}

// The position of each entry is a contract with the accessors below, which use the fixed indexes 0
// to 22. Inserting, removing or moving an entry shifts the later ones, and those accessors then
// return the wrong colour with no compile error. Appending at the end leaves the existing indexes
// intact.
std::vector<TokenColor> makeCatalogue()
{
    return {
        token("bg-000", 0x0F1215, 0xF3F4F1,
              "Fondo de página. En obsidiana, el suelo de la aplicación; en claro es Sal, el fondo del "
              "sitio y de los documentos."),
        token("bg-100", 0x171B1F, 0xFFFFFF,
              "Paneles, tarjetas, tablas. Un paso sobre bg-000; sin sombra, con borde line-100."),
        token("bg-200", 0x1B2026, 0xE9EBE6, "Campos de formulario, filas alternas, barras de progreso vacías."),
        token("ink-000", 0xEEF0EC, 0x101315,
              "Texto principal y cifras. Obsidiana sobre Sal, Sal sobre Obsidiana. 4.5:1 mínimo sobre "
              "bg-000 y bg-100."),
        token("ink-100", 0xAEB5BA, 0x4A5157, "Texto secundario, descripciones, texto de ayuda."),
        token("ink-200", 0x848D94, 0x737B82,
              "Etiquetas mono en mayúsculas, metadatos, placeholders. Solo a 12px+ con tracking."),
        token("line-100", 0x2A3036, 0xDADDDB,
              "Bordes de paneles y tablas, reglas horizontales. Bordes antes que sombras."),
        token("line-200", 0x3A4147, 0xB8BDB9,
              "Bordes de controles (inputs, botones secundarios): 3:1 sobre el fondo."),
        token("pacifico", 0x7C96FF, 0x2747E8,
              "El único acento de la UI: links, estado activo, CTA, Z4, foco. Un acento por pantalla."),
        token("pacifico-soft", 0x1C2547, 0xE3E8FD,
              "Fondo de la fila o tarjeta seleccionada, chips de estado. Texto encima en ink-000."),
        token("pacifico-ink", 0x0F1215, 0xFFFFFF, "Texto sobre un botón o bloque lleno de pacifico."),
        token("atacama", 0xD6AE6A, 0xA9792F,
              "Reservado al contenido premium. Nunca en UI de entrenamiento. En light la versión oscura "
              "(#a9792f) para texto; #c99a4e solo como bloque de color."),
        token("atacama-soft", 0x2E2718, 0xF4ECDC, "Fondo de tarjetas y distintivos premium."),
        token("glaciar", 0x9FB7C9, 0x5F7A8E,
              "Zona 1, series secundarias en gráficos, texto sobre foto oscura. En light se oscurece para "
              "alcanzar 4.5:1."),
        token("villarrica", 0xE0603F, 0xA8402B,
              "Alertas, errores, Zona 5+. Nunca decorativo. En light se oscurece para texto; el bloque de "
              "marca #c8553d solo como color de kit."),
        token("villarrica-soft", 0x3A1D16, 0xFBEBE7, "Fondo de un hallazgo crítico del sanity checker."),
        token("good", 0x3DBB8E, 0x14805F, "Cumplimiento dentro del objetivo, sesión completada, mejora en test."),
        token("zone-1", 0x9FB7C9, 0x5F7A8E, "Zona 1, recuperación."),
        token("zone-2", 0xC9D0D5, 0x8A939A,
              "Zona 2, aeróbica. Neutro: la mayor parte del tiempo vive aquí y no debe gritar."),
        token("zone-3", 0xA9BCFF, 0x5F78F0, "Zona 3, tempo. Pacífico aclarado."),
        token("zone-4", 0x7C96FF, 0x2747E8,
              "Zona 4, umbral. El acento de la marca: el umbral es el centro del producto."),
        token("zone-5", 0xE0603F, 0xA8402B,
              "Zona 5 y superiores. Una sesión con mucho de este color dispara el sanity checker."),
        // 204/255 and 153/255 are exactly 0.8 and 0.6.
        TokenColor{"overlay", rgb(0x0A0C0E, 204), rgb(0x0A0C0E, 153),
                   "Velo sobre fotos para poner texto encima. Nunca texto sobre foto sin velo."},
    };
}

} // namespace

const std::vector<TokenColor> &Tokens::all()
{
    // The language guarantees that one thread runs this initialiser while others wait. Building on
    // first call also lets static objects in other source files use tokens without depending on
    // initialisation order.
    static const std::vector<TokenColor> catalogue = makeCatalogue();
    return catalogue;
}

// Each index is the entry's zero-based place in makeCatalogue(), and operator[] does not check it.
// The references point into the static vector, so callers may keep them while the program runs.
const TokenColor &Tokens::bg000() { return all()[0]; }
const TokenColor &Tokens::bg100() { return all()[1]; }
const TokenColor &Tokens::bg200() { return all()[2]; }
const TokenColor &Tokens::ink000() { return all()[3]; }
const TokenColor &Tokens::ink100() { return all()[4]; }
const TokenColor &Tokens::ink200() { return all()[5]; }
const TokenColor &Tokens::line100() { return all()[6]; }
const TokenColor &Tokens::line200() { return all()[7]; }
const TokenColor &Tokens::pacifico() { return all()[8]; }
const TokenColor &Tokens::pacificoSoft() { return all()[9]; }
const TokenColor &Tokens::pacificoInk() { return all()[10]; }
const TokenColor &Tokens::atacama() { return all()[11]; }
const TokenColor &Tokens::atacamaSoft() { return all()[12]; }
const TokenColor &Tokens::glaciar() { return all()[13]; }
const TokenColor &Tokens::villarrica() { return all()[14]; }
const TokenColor &Tokens::villarricaSoft() { return all()[15]; }
const TokenColor &Tokens::good() { return all()[16]; }
// The zone tokens are separate from the zoneHues() palette despite the shared names: in the dark
// scheme this "zone-4" is 0x7C96FF, while the palette's is 0xFFCC3F.
const TokenColor &Tokens::zone1() { return all()[17]; }
const TokenColor &Tokens::zone2() { return all()[18]; }
const TokenColor &Tokens::zone3() { return all()[19]; }
const TokenColor &Tokens::zone4() { return all()[20]; }
const TokenColor &Tokens::zone5() { return all()[21]; }
const TokenColor &Tokens::overlay() { return all()[22]; }

// A linear, case-sensitive scan. The result is a copy, so changing it leaves the catalogue alone,
// and an unknown name gives an empty optional.
std::optional<TokenColor> Tokens::named(std::string_view name)
{
    for (const auto &t : all())
        if (t.name == name)
            return t;
    return std::nullopt;
}

// The map is const, so callers look up with at(), which throws for an unknown key, or with find();
// operator[] does not compile on it.
const std::map<std::string, double> &Tokens::spacing()
{
    static const std::map<std::string, double> scale{
        {"space-1", 4}, {"space-2", 8}, {"space-3", 16}, {"space-4", 24}, {"space-5", 40}, {"space-6", 80},
    };
    return scale;
}

// Iteration follows the key text, not the length: radius-0, radius-m, radius-pill, radius-s, that
// is 0, 8, 999, 3. Code that needs ascending sizes must sort by value.
const std::map<std::string, double> &Tokens::radius()
{
    static const std::map<std::string, double> scale{
        {"radius-0", 0}, {"radius-s", 3}, {"radius-m", 8}, {"radius-pill", 999},
    };
    return scale;
}

} // namespace taldo::design
