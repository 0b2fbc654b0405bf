#pragma once

#include "platform/value.h"

#include <QDateTime>
#include <QString>

namespace services {

// Small procedures several windows and services share.

// True when the file can be opened for reading (double quotes in the path are ignored; a folder
// is no file). Never raises.
bool ExisteArchivo(const QString& Ruta);

// Opens a document or an address with the program the desktop associates with it.
void AbrirDocumento(const QString& Texto, const platform::Value& Mostrar);

// Date and time patterns of the suite's logs, in the platform's format notation.
QString FormatoFechaHora(); // "dd/mm/yy hh:mm"
QString FormatoFecha();     // "dd/mm/yy"
QString FormatoHora();      // "hh:mm"

// A date and time written with one of the patterns above: dd day, mm month (minutes when it
// follows an hour and a colon), nn minutes, yy or yyyy year, hh 24-hour clock, ss seconds; other
// characters are copied.
QString FormatearFecha(const QDateTime& momento, const QString& patron);

// A text read as a boolean: false for "FALSE", "FALSO", "0", "NO" and "N" (any letter case), true
// for anything else. An empty text becomes "0" (the caller's variable too).
bool TextoABooleano(QString& Texto, const platform::Value& Modo);

} // namespace services
