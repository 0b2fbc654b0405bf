#pragma once

#include "ado/sqlite/text_collation.h"
#include "data/db_dll.h"
#include "data/global_state.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace data_testing {

// Creates a SQLite database file with the given statements (the provider opens existing files
// only, as a workstation would find them).
inline void crearBase(const QString& ruta, const char* sql) {
    sqlite3* base = nullptr;
    ASSERT_EQ(sqlite3_open_v2(ruta.toUtf8().constData(), &base, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    // The schema's text columns use the program's collation, as the suite's tools register it.
    ado::sqlite::registerTextCollation(base);
    char* error = nullptr;
    const int rc = sqlite3_exec(base, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(base);
}

// The tables the data-access tests work on.
inline constexpr const char* kEsquema = R"sql(
CREATE TABLE BRELKATO (codigo char(4) NOT NULL PRIMARY KEY, descripcion varchar(50) NOT NULL);
CREATE TABLE TA_USUARIOS (Nombre varchar(30) NOT NULL PRIMARY KEY, Password varchar(60), SISTEMA varchar(10),
                          Administrador int, clasepusa varchar(50));
INSERT INTO BRELKATO VALUES ('   1', 'Auto'), ('   2', 'Camioneta'), ('  10', 'Camion'), (' a''b', 'Apostrofo');
INSERT INTO TA_USUARIOS VALUES ('ADMIN', 'x', 'qm731xa', 1, 'ADM'), ('OPERADOR', 'y', 'qm731xa', 0, 'VEN');
)sql";

// Puts a shared data-access object back to its initial state.
inline void reiniciar(data::DB_Dll& base) {
    base.glrcs.closeQuietly();
    base.gCnn.closeQuietly();
    base.gCnn.Errors().Clear();
    base.gOpenFlag = false;
    base.gEsAdmin = false;
    base.gProveedor.clear();
    base.gServidor.clear();
    base.gDBName.clear();
    base.gUsuario.clear();
    base.gUserPassWord.clear();
    base.gConnString.clear();
    base.gExtended.clear();
    base.gLogErr.clear();
    base.gUsuarioClave.clear();
}

// A real SQLite database with the test tables, and gDB connected to it as an administrator
// would be, with every box going to the scripted dialogs.
class BaseDePrueba : public ::testing::Test {
protected:
    void SetUp() override {
        reiniciar(data::gDB());
        data::DatosSesion() = {};
        data::ConfiguracionGeneral() = {};
        ruta = carpeta.file(QStringLiteral("empresa.db"));
        crearBase(ruta, kEsquema);
        data::gDB().gLogErr = carpeta.file(QStringLiteral("DVERR.LOG"));
    }
    void TearDown() override { reiniciar(data::gDB()); }

    // Connects gDB to the test database through the embedded-server rule.
    void conectar(bool validaAdmin = false) {
        auto& db = data::gDB();
        db.gServidor = QStringLiteral("sqlite");
        db.gDBName = ruta;
        db.gUsuario = ruta;
        db.gUserPassWord = ruta;
        db.OpenServerADODB(false, 3, QString(), validaAdmin, validaAdmin);
        ASSERT_TRUE(db.gOpenFlag);
    }

    testing_support::TempFolder carpeta;
    testing_support::ScriptedDialogs dialogos;
    QString ruta;
};

} // namespace data_testing
