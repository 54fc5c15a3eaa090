#pragma once

namespace taldo::app {

// Qt's own texts in Spanish, the language of the interface whatever the
// system's locale: above all the errors of Qt's file classes, which the
// failure texts of the exports carry ("No se pudo exportar: El nombre de
// archivo se refiere a un directorio"). The catalogues are the system's
// (Debian's qt6-translations-l10n); without them Qt's texts stay in English.
class QtTranslations {
public:
    QtTranslations() = delete;

    // Installs them in the running application, once; before any QML is
    // loaded.
    static void install();
};

} // namespace taldo::app
