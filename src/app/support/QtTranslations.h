#pragma once

namespace taldo::app {

// Qt's own texts in Spanish, the language of the interface whatever the
// system's locale: the buttons and labels of the window's own file dialog
// ("Cancelar", "Nombre del archivo", "Filtro") and of Qt's other dialogs.
// The catalogues are the system's (Debian's qt6-translations-l10n); the few
// texts of the file dialog they lack are the application's own. Without the
// catalogues Qt's texts stay in English.
class QtTranslations {
public:
    QtTranslations() = delete;

    // Installs them in the running application, once; before any QML is
    // loaded, so that the dialogs are made in Spanish.
    static void install();
};

} // namespace taldo::app
