#include "estilo.h"

#include "commonlib/archivo_ini.h"
#include "commonlib/equipo.h"
#include "data/db_dll.h"
#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QWidget>

#include <cstdint>

namespace startup {

namespace {

// Built-in copies of the skins and the icon, under this prefix, in the folders they have next to
// the executable.
const QString kRecursos = QStringLiteral(":/brelkato/");

// A skin: a style sheet file, or (with a settings file) a folder holding the settings file.
struct Piel {
    QString ruta;    // relative to the application folder, folders separated by "/"
    QString ajustes; // the settings file inside the folder, or empty
};

Piel pielPorValor(std::int16_t valor) {
    switch (valor) {
    case 1:
        return {QStringLiteral("Styles/Vista.qss"), {}};
    case 2:
        return {QStringLiteral("Styles/WinXP.Luna.qss"), {}};
    case 3:
        return {QStringLiteral("Styles/WinXP.Royale.qss"), {}};
    case 4:
        return {QStringLiteral("Styles/iTunes"), QStringLiteral("Normalitunes.qss")};
    default:
        return {QStringLiteral("Styles/Office2007.qss"), {}};
    }
}

// The path of a relative name under a folder, each part found without regard to letter case.
QString resolverBajo(const QString& carpeta, const QString& relativa) {
    QString ruta = platform::withTrailingSeparator(carpeta);
    const QStringList partes = relativa.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < partes.size(); ++i) {
        ruta = platform::resolveCaseBlind(ruta + partes[i]);
        if (i + 1 < partes.size())
            ruta = platform::withTrailingSeparator(ruta);
    }
    return ruta;
}

// The skin's style sheet: the file under the application folder, else the built-in copy.
QString cargarPiel(const Piel& piel) {
    const QString relativa = piel.ajustes.isEmpty() ? piel.ruta : piel.ruta + u'/' + piel.ajustes;
    for (const QString& ruta :
         {resolverBajo(platform::applicationFolder(), relativa), kRecursos + relativa}) {
        QFile archivo(ruta);
        if (archivo.open(QIODevice::ReadOnly))
            return QString::fromUtf8(archivo.readAll());
    }
    throw platform::RuntimeError(platform::errors::FileNotFound, QStringLiteral("File not found"), relativa);
}

QString nombreDeClase(const QWidget& ventana) {
    const QString completo = QString::fromLatin1(ventana.metaObject()->className());
    const qsizetype separador = completo.lastIndexOf(QStringLiteral("::"));
    return separador < 0 ? completo : completo.mid(separador + 2);
}

} // namespace

void DecorarVentana(QWidget& Ventana) {
    bool soloIcono = false;
    platform::runIgnoringErrors({
        [&] {
            const QString recurso = kRecursos + QStringLiteral("ICONDORVANE.png");
            if (QFile::exists(recurso))
                Ventana.setWindowIcon(QIcon(recurso));
        },
        [&] {
            if (!Ventana.windowIcon().isNull())
                return;
            const QString archivo =
                platform::resolveCaseBlind(platform::applicationFolder() + QStringLiteral("dorvane.ico"));
            if (QFile::exists(archivo))
                Ventana.setWindowIcon(QIcon(archivo));
        },
        [&] { soloIcono = platform::equalsNoCase(nombreDeClase(Ventana), QStringLiteral("FRMMDI")); },
        [&] {
            if (!soloIcono)
                commonlib::Equipo().PrepararVentana(Ventana);
        },
        [&] {
            if (!soloIcono)
                QApplication::processEvents();
        },
    });
}

// The skin's style sheet reaches every control of the window, as the skin engine's option to skin
// the window's children asked.
void AplicarEstilo(QWidget& Ventana) {
    std::int16_t valor = 0;
    Piel piel;
    QString hojaDeEstilo;
    platform::runIgnoringErrors({
        [&] {
            const QString seccion = commonlib::Equipo().NombreUsuarioEquipo().toUpper() + u'_' +
                                    data::gDB().gDBName.toUpper() + QStringLiteral("Styles");
            const QString texto = commonlib::ArchivoIni().LeerIni(
                QStringLiteral("qm731xa.ini"), seccion, QStringLiteral("Styles"), QStringLiteral("4"));
            valor = platform::toInteger16(platform::leadingNumber(texto));
        },
        [&] {
            piel = pielPorValor(valor);
            hojaDeEstilo = cargarPiel(piel);
        },
        [&] {
            if (!hojaDeEstilo.isEmpty())
                Ventana.setStyleSheet(hojaDeEstilo);
        },
    });
}

} // namespace startup
