#include "traducciones_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

bool CargarTraduccionesQt(QCoreApplication& aplicacion, const QLocale& idioma) {
    const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* traductor = new QTranslator(&aplicacion);
    // "qt_es" gathers every module's catalogue ("qtbase_es" among them); qtbase alone serves too.
    if ((traductor->load(idioma, QStringLiteral("qt"), QStringLiteral("_"), carpeta) ||
         traductor->load(idioma, QStringLiteral("qtbase"), QStringLiteral("_"), carpeta)) &&
        QCoreApplication::installTranslator(traductor))
        return true;
    delete traductor;
    return false;
}

} // namespace app
