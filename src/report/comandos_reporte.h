#pragma once

class QWidget;

namespace reportes {

// The command "REPORTE": the print preview of the vehicle-types listing, from which the operator
// prints it or saves it as a PDF. A failure reaches the operator through the suite's error dialog.
void Reporte(QWidget* ventana);

// The command "PLANILLA": asks where to save the workbook (the documents folder and "Tipos de
// Vehiculos.xlsx" proposed), writes it and opens it with the desktop's program. A failure
// reaches the operator through the suite's error dialog and leaves no file.
void Planilla(QWidget* ventana);

} // namespace reportes
