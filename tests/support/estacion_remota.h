#pragma once

// The window programs of their own processes (ventana_remota, operador_aleatorio_estacion) open
// the database they are told as a workstation would: "abrir <file>" an SQLite file,
// "conectar <server> <database>" a server database by the suite's login.

#include "data/db_dll.h"

#include <QString>

namespace ventana_testing {

// A box's text on one line of a process's answer: its line breaks (CR LF, or a driver's bare LF)
// as "/".
inline QString enUnaLinea(QString texto) {
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("/"));
    texto.replace(u'\n', u'/');
    texto.replace(u'\r', u'/');
    return texto;
}

inline void abrirBaseRemota(const QString& orden, const QString& argumento) {
    auto& db = data::gDB();
    db.gEsAdmin = true;
    if (orden == QStringLiteral("abrir")) {
        db.gServidor = QStringLiteral("sqlite");
        db.gDBName = argumento;
    } else {
        db.gServidor = argumento.section(u' ', 0, 0);
        db.gDBName = argumento.section(u' ', 1);
        db.gUsuario = db.gDBName;
        db.gUserPassWord = db.gDBName;
    }
    db.OpenServerADODB(false, 3, QString(), false, false);
}

} // namespace ventana_testing
