/*
 * Runs the two report commands, the listing preview and the workbook file. Each reads the types
 * through a LectorTipos on the shared database connection inside conDialogoDeError, so a run-time
 * error shows the suite's error dialog.
 */
#include "comandos_reporte.h"

#include "carpetas.h"
#include "lector_tipos.h"
#include "planilla_tipos.h"
#include "progreso_filas.h"
#include "vista_previa_listado.h"

#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/shell.h"
#include "services/configuracion.h"

#include <QDateTime>
#include <QDir>

namespace reportes {

namespace {

// One command's work; a failure goes to the suite's error dialog, whose answer 4 runs it again.
void conDialogoDeError(const QString& rutina, const platform::Step& trabajo) {
    // The handler hands the dialog's answer back to runTrapped.
    platform::runTrapped(std::vector<platform::Step>{trabajo}, [&](const platform::RuntimeError& error) {
        return commonlib::utilidades().DialogoError(error, rutina);
    });
}

} // namespace

void Reporte(QWidget* ventana) {
    conDialogoDeError(QStringLiteral("Reporte"), [&] {
        const EncabezadoListado encabezado{services::Cfg(QStringLiteral("NOMBRE")),
                                           QDateTime::currentDateTime()};
        const LectorTipos lector(data::gDB().gCnn);
        VistaPreviaListado vista(lector, encabezado, ventana);
        // When Preparar returns false, no preview is shown.
        if (vista.Preparar())
            platform::dialogs().showModal(vista);
    });
}

void Planilla(QWidget* ventana) {
    platform::FileDialogRequest pedido;
    pedido.title = QStringLiteral("Guardar la planilla");
    pedido.filter = QStringLiteral("Libro de Excel|*.xlsx");
    pedido.folder = CarpetaDocumentos() + QStringLiteral("Tipos de Vehiculos.xlsx");
    const auto elegido = platform::dialogs().saveFileDialog(pedido);
    // Without a chosen path, nothing is written.
    if (!elegido)
        return;
    // A name typed without an extension gets .xlsx; one with any extension, such as "tipos.old",
    // keeps it.
    const QString ruta = ConExtension(*elegido, QStringLiteral("xlsx"));
    conDialogoDeError(QStringLiteral("Planilla"), [&] {
        const LectorTipos lector(data::gDB().gCnn);
        // The rows are counted first, so the progress window knows its total.
        const long total = lector.Contar();
        ProgresoFilas progreso(QStringLiteral("Planilla"), QStringLiteral("Generando la planilla"), total,
                               ventana);
        // Any result but Completo ends the command without opening or announcing the file.
        if (EscribirPlanilla(ruta, lector, total, progreso.avance()) != Resultado::Completo)
            return;
        // If the desktop has no program for the file, or opening it fails, the notice below is
        // shown instead.
        if (platform::desktopHasProgramFor(ruta) && platform::openWithDesktop(ruta, QString(), QString()))
            return;
        // Written but not shown: the operator must know where it is.
        platform::MessageBoxRequest aviso;
        aviso.title = QStringLiteral("Planilla");
        aviso.icon = platform::Icon::Information;
        aviso.text = QStringLiteral("La planilla se grabó en el archivo:\n%1\n\nEste escritorio no tiene un "
                                    "programa para abrir archivos .xlsx: ábrala con la planilla de "
                                    "cálculo que use.")
                         .arg(QDir::toNativeSeparators(ruta));
        platform::dialogs().messageBox(aviso);
    });
}

} // namespace reportes
