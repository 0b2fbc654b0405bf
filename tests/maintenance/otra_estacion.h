#pragma once

#include "ado/sqlite/text_collation.h"

#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace ventana_testing {

// Another workstation on the same database file: its own SQLite connection, which writes rows and
// holds locks behind the program's back.
class OtraEstacion {
public:
    explicit OtraEstacion(const QString& ruta) {
        EXPECT_EQ(sqlite3_open(ruta.toUtf8().constData(), &base_), SQLITE_OK);
        ado::sqlite::registerTextCollation(base_); // as the program's own connections do
    }
    ~OtraEstacion() {
        if (bloqueada_)
            liberar();
        sqlite3_close(base_);
    }
    OtraEstacion(const OtraEstacion&) = delete;
    OtraEstacion& operator=(const OtraEstacion&) = delete;

    void ejecutar(const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(base_, sql, nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }

    // A write transaction left open: others still read, but no one else writes.
    void bloquearEscritura() {
        ejecutar("BEGIN IMMEDIATE; UPDATE BRELKATO SET descripcion = descripcion WHERE 0;");
        bloqueada_ = true;
    }
    // The table taken out of reach (renamed), so that every lookup of it fails: on a file in
    // write-ahead-log mode readers are never locked out, so this is how a lookup fails here.
    void apartarTabla() { ejecutar("ALTER TABLE BRELKATO RENAME TO BRELKATO_APARTE"); }
    void devolverTabla() { ejecutar("ALTER TABLE BRELKATO_APARTE RENAME TO BRELKATO"); }
    // Ends the transaction and gives the file back.
    void liberar() {
        ejecutar("COMMIT; PRAGMA locking_mode = NORMAL; SELECT COUNT(*) FROM BRELKATO;");
        bloqueada_ = false;
    }

    // One text column of the first row a query gives; "<ninguna>" without a row, "<null>" for NULL.
    QString texto(const char* sql) {
        sqlite3_stmt* consulta = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(base_, sql, -1, &consulta, nullptr), SQLITE_OK) << sql;
        QString resultado = QStringLiteral("<ninguna>");
        if (sqlite3_step(consulta) == SQLITE_ROW) {
            const auto* valor = reinterpret_cast<const char*>(sqlite3_column_text(consulta, 0));
            resultado = valor ? QString::fromUtf8(valor) : QStringLiteral("<null>");
        }
        sqlite3_finalize(consulta);
        return resultado;
    }

    QString texto(const QString& sql) { return texto(sql.toUtf8().constData()); }

    // The stock integrity check of the file.
    QString integridad() { return texto("PRAGMA integrity_check"); }

private:
    sqlite3* base_ = nullptr;
    bool bloqueada_ = false;
};

} // namespace ventana_testing
