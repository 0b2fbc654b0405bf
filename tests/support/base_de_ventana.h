#pragma once

// The database a window test runs on, one of two: an SQLite file (the embedded database) or a
// database of the private PostgreSQL server of scripts/with-postgres, reached as the program
// reaches a server (the server value "postgresql+host,port", the suite's login). Both get the
// suite's tables from their own script in database/; the test body is the same for both.

#include "support/otra_estacion.h"

#include "ado/sqlite/text_collation.h"
#include "data/db_dll.h"

#include "support/base_postgres.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ventana_testing {

class BaseDeVentana {
public:
    virtual ~BaseDeVentana() = default;
    // Makes the database with the suite's tables; the failure's text, empty on success.
    virtual QString crear(const testing_support::TempFolder& carpeta) = 0;
    // Runs statements of the database's own dialect; the failure's text, empty on success.
    virtual QString ejecutar(const QString& sql) = 0;
    // The first column of the first row of a query, "<ninguna>" without rows. A query that fails
    // fails the test (as filas does): "no row" is an answer only when the statement ran.
    virtual QString valor(const QString& sql) = 0;
    // Every row of a query, each row its columns as text (a null as an empty text).
    virtual std::vector<QStringList> filas(const QString& sql) = 0;
    // Points data access at the database, as the launch text would.
    virtual void apuntar(data::DB_Dll& db) const = 0;
    // The command that opens it in the window program of its own process (ventana_remota).
    virtual QString ordenDeApertura() const = 0;
    // Another workstation on it.
    virtual std::unique_ptr<OtraEstacion> otraEstacion() const = 0;
};

class BaseSqlite final : public BaseDeVentana {
public:
    QString crear(const testing_support::TempFolder& carpeta) override {
        ruta_ = carpeta.file(QStringLiteral("empresa.db"));
        QFile esquema(QStringLiteral(BRELKATO_SQLITE_SCHEMA));
        if (!esquema.open(QIODevice::ReadOnly))
            return QStringLiteral("no schema");
        return ejecutar(QString::fromUtf8(esquema.readAll()));
    }
    QString ejecutar(const QString& sql) override {
        sqlite3* base = abrir();
        char* error = nullptr;
        const int rc = sqlite3_exec(base, sql.toUtf8().constData(), nullptr, nullptr, &error);
        const QString texto = rc == SQLITE_OK ? QString() : QString::fromUtf8(error ? error : "failed");
        sqlite3_free(error);
        sqlite3_close(base);
        return texto;
    }
    QString valor(const QString& sql) override {
        const std::vector<QStringList> leidas = leer(sql, 1);
        return leidas.empty() ? QStringLiteral("<ninguna>") : leidas.front().value(0);
    }
    std::vector<QStringList> filas(const QString& sql) override { return leer(sql, -1); }
    void apuntar(data::DB_Dll& db) const override {
        db.gServidor = QStringLiteral("sqlite");
        db.gDBName = ruta_;
    }
    QString ordenDeApertura() const override { return QStringLiteral("abrir ") + ruta_; }
    std::unique_ptr<OtraEstacion> otraEstacion() const override {
        return std::make_unique<OtraEstacionSqlite>(ruta_);
    }
    const QString& ruta() const { return ruta_; }

private:
    sqlite3* abrir() const {
        sqlite3* base = nullptr;
        if (sqlite3_open(ruta_.toUtf8().constData(), &base) != SQLITE_OK)
            ADD_FAILURE() << ruta_.toStdString() << ": " << sqlite3_errmsg(base);
        ado::sqlite::registerTextCollation(base); // the collation of the schema's text columns
        return base;
    }
    // Up to `limite` rows of a query (all with -1). "No row" is an answer only when the statement
    // ran: a statement that cannot be prepared or fails while stepping fails the test.
    std::vector<QStringList> leer(const QString& sql, int limite) const {
        std::vector<QStringList> resultado;
        sqlite3* base = abrir();
        sqlite3_stmt* consulta = nullptr;
        if (sqlite3_prepare_v2(base, sql.toUtf8().constData(), -1, &consulta, nullptr) != SQLITE_OK ||
            consulta == nullptr) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(base);
            sqlite3_finalize(consulta);
            sqlite3_close(base);
            return resultado;
        }
        int paso = SQLITE_ROW;
        while ((limite < 0 || static_cast<int>(resultado.size()) < limite) &&
               (paso = sqlite3_step(consulta)) == SQLITE_ROW) {
            QStringList fila;
            for (int i = 0; i < sqlite3_column_count(consulta); ++i)
                fila.append(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(consulta, i))));
            resultado.push_back(fila);
        }
        if (paso != SQLITE_ROW && paso != SQLITE_DONE)
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(base);
        sqlite3_finalize(consulta);
        sqlite3_close(base);
        return resultado;
    }
    QString ruta_;
};

class BasePostgreSql final : public BaseDeVentana {
public:
    QString crear(const testing_support::TempFolder&) override {
        if (!servidor_.enServidor())
            return QStringLiteral("no server");
        static int numero = 0;
        return servidor_.crear(
            QStringLiteral("brk_ventana_%1_%2").arg(QCoreApplication::applicationPid()).arg(++numero),
            {QStringLiteral("database/postgresql/schema.sql")});
    }
    QString ejecutar(const QString& sql) override {
        return servidor_.psql(servidor_.nombre(), servidor_.nombre(), {QStringLiteral("-c"), sql}) == 0
                   ? QString()
                   : servidor_.errores();
    }
    QString valor(const QString& sql) override {
        if (servidor_.psql(servidor_.nombre(), servidor_.nombre(), {QStringLiteral("-c"), sql}) != 0) {
            ADD_FAILURE() << sql.toStdString() << ": " << servidor_.errores().toStdString();
            return servidor_.errores();
        }
        return servidor_.salida().isEmpty() ? QStringLiteral("<ninguna>")
                                            : servidor_.salida().section(u'\n', 0, 0);
    }
    std::vector<QStringList> filas(const QString& sql) override {
        std::vector<QStringList> resultado;
        ado::Connection conexion;
        try {
            conexion.Open(servidor_.cadenaOdbc());
            ado::Recordset registros = conexion.Execute(sql);
            for (; !registros.EOF_(); registros.MoveNext()) {
                QStringList fila;
                for (long i = 0; i < registros.Fields().Count(); ++i) {
                    const platform::Value valor = registros.Fields(i).Value();
                    fila.append(valor.isNull() ? QString() : valor.toText());
                }
                resultado.push_back(fila);
            }
        } catch (const platform::RuntimeError& error) {
            ADD_FAILURE() << sql.toStdString() << ": " << error.Description.toStdString();
        }
        conexion.closeQuietly();
        return resultado;
    }
    void apuntar(data::DB_Dll& db) const override {
        db.gServidor = servidor_.servidor();
        db.gDBName = servidor_.nombre();
        db.gUsuario = servidor_.nombre();
        db.gUserPassWord = servidor_.nombre();
    }
    QString ordenDeApertura() const override {
        return QStringLiteral("conectar %1 %2").arg(servidor_.servidor(), servidor_.nombre());
    }
    std::unique_ptr<OtraEstacion> otraEstacion() const override {
        return std::make_unique<OtraEstacionPostgres>(servidor_.cadenaOdbc());
    }

private:
    testing_support::BasePostgres servidor_;
};

// The fixtures' names, for TEST_P: "SQLite" and "PostgreSQL".
inline std::unique_ptr<BaseDeVentana> nuevaBase(const std::string& cual) {
    if (cual == "PostgreSQL")
        return std::make_unique<BasePostgreSql>();
    return std::make_unique<BaseSqlite>();
}

// Skips (fails under CI) a PostgreSQL case without the private server.
#define BRELKATO_BASE_DE_VENTANA(cual)                                                                       \
    do {                                                                                                     \
        if ((cual) == "PostgreSQL") {                                                                        \
            QString servidorPostgres;                                                                        \
            BRELKATO_REQUIRE_POSTGRES(servidorPostgres);                                                     \
        }                                                                                                    \
    } while (false)

inline const char* const basesDeVentana[] = {"SQLite", "PostgreSQL"};

} // namespace ventana_testing
