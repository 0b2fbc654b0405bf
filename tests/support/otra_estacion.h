#pragma once

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/sqlite/text_collation.h"
#include "platform/runtime_error.h"

#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace ventana_testing {

// Another workstation on the same database: its own connection, which writes rows and holds
// locks behind the program's back. Statements are the database's own.
class OtraEstacion {
public:
    virtual ~OtraEstacion() = default;
    virtual void ejecutar(const char* sql) = 0;
    // A write transaction left open: others still read, but no one else writes.
    virtual void bloquearEscritura() = 0;
    // Ends the transaction.
    virtual void liberar() = 0;
    // The table taken out of reach (renamed), so that every lookup of it fails.
    void apartarTabla() { ejecutar("ALTER TABLE BRELKATO RENAME TO BRELKATO_APARTE"); }
    void devolverTabla() { ejecutar("ALTER TABLE BRELKATO_APARTE RENAME TO BRELKATO"); }
    // One text column of the first row a query gives; "<ninguna>" without a row, "<null>" for NULL.
    virtual QString texto(const char* sql) = 0;
    QString texto(const QString& sql) { return texto(sql.toUtf8().constData()); }
    // The database's own integrity check, "ok" when it finds nothing (or has none).
    virtual QString integridad() = 0;
};

// On a file: an SQLite connection.
class OtraEstacionSqlite final : public OtraEstacion {
public:
    explicit OtraEstacionSqlite(const QString& ruta) {
        EXPECT_EQ(sqlite3_open(ruta.toUtf8().constData(), &base_), SQLITE_OK);
        ado::sqlite::registerTextCollation(base_); // as the program's own connections do
    }
    ~OtraEstacionSqlite() override {
        if (bloqueada_)
            liberar();
        sqlite3_close(base_);
    }
    OtraEstacionSqlite(const OtraEstacionSqlite&) = delete;
    OtraEstacionSqlite& operator=(const OtraEstacionSqlite&) = delete;

    void ejecutar(const char* sql) override {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(base_, sql, nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }

    void bloquearEscritura() override {
        ejecutar("BEGIN IMMEDIATE; UPDATE BRELKATO SET descripcion = descripcion WHERE 0;");
        bloqueada_ = true;
    }
    // (On a file in write-ahead-log mode readers are never locked out: a renamed table is how a
    // lookup fails here.) Ends the transaction and gives the file back.
    void liberar() override {
        ejecutar("COMMIT; PRAGMA locking_mode = NORMAL; SELECT COUNT(*) FROM BRELKATO;");
        bloqueada_ = false;
    }

    QString texto(const char* sql) override {
        sqlite3_stmt* consulta = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(base_, sql, -1, &consulta, nullptr), SQLITE_OK) << sql;
        QString resultado = QStringLiteral("<ninguna>");
        const int paso = sqlite3_step(consulta);
        if (paso == SQLITE_ROW) {
            const auto* valor = reinterpret_cast<const char*>(sqlite3_column_text(consulta, 0));
            resultado = valor ? QString::fromUtf8(valor) : QStringLiteral("<null>");
        } else if (paso != SQLITE_DONE) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(base_);
        }
        sqlite3_finalize(consulta);
        return resultado;
    }

    using OtraEstacion::texto;

    // The stock integrity check of the file.
    QString integridad() override { return texto("PRAGMA integrity_check"); }

private:
    sqlite3* base_ = nullptr;
    bool bloqueada_ = false;
};

// On a PostgreSQL server: an ODBC connection of its own, statements as written.
class OtraEstacionPostgres final : public OtraEstacion {
public:
    explicit OtraEstacionPostgres(const QString& cadenaOdbc) { conexion_.Open(cadenaOdbc); }
    ~OtraEstacionPostgres() override {
        if (bloqueada_)
            liberar();
        conexion_.closeQuietly();
    }

    void ejecutar(const char* sql) override {
        if (QString::fromUtf8(sql).trimmed().isEmpty())
            return;
        try {
            conexion_.Execute(QString::fromUtf8(sql));
        } catch (const platform::RuntimeError& error) {
            ADD_FAILURE() << sql << ": " << error.Description.toStdString();
        }
    }
    // Every table of the suite locked against writers, as a file's write lock does.
    void bloquearEscritura() override {
        conexion_.BeginTrans();
        const QString tablas =
            texto("SELECT string_agg(tablename, ', ') FROM pg_tables WHERE schemaname = 'public'");
        ejecutar(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tablas).toUtf8().constData());
        bloqueada_ = true;
    }
    void liberar() override {
        conexion_.CommitTrans();
        bloqueada_ = false;
    }
    QString texto(const char* sql) override {
        try {
            ado::Recordset filas = conexion_.Execute(QString::fromUtf8(sql));
            if (filas.EOF_())
                return QStringLiteral("<ninguna>");
            const platform::Value valor = filas.Fields(0).Value();
            return valor.isNull() ? QStringLiteral("<null>") : valor.toText();
        } catch (const platform::RuntimeError& error) {
            ADD_FAILURE() << sql << ": " << error.Description.toStdString();
            return {};
        }
    }
    using OtraEstacion::texto;
    QString integridad() override { return QStringLiteral("ok"); }

private:
    ado::Connection conexion_;
    bool bloqueada_ = false;
};

} // namespace ventana_testing
