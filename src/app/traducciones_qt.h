#pragma once

#include <QLocale>

class QCoreApplication;

namespace app {

// Loads Qt's own translations (Debian's qt6-translations-l10n) for the language of `idioma`, so
// that Qt's dialogs (save file, print, print preview) speak the operator's language. Gives false
// when Qt has none for that language (Qt's dialogs then stay in English).
bool CargarTraduccionesQt(QCoreApplication& aplicacion, const QLocale& idioma = QLocale());

} // namespace app
