#pragma once

#include "ado/sqlite/text_collation.h"
#include "data/base_prueba.h"

#include "services/auditoria.h"
#include "services/configuracion.h"
#include "services/sentencias.h"

#include "ado/recordset.h"
#include "data/db_dll.h"
#include "data/global_state.h"

#include <QFile>
#include <QString>

#include <vector>

#include <gtest/gtest.h>

namespace services_testing {

inline QByteArray leerArchivo(const QString& ruta) {
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// The suite's schema, as the program's databases are created from it.
inline QByteArray esquema(const char* ruta) {
    const QByteArray texto = leerArchivo(QString::fromUtf8(ruta));
    EXPECT_FALSE(texto.isEmpty()) << "schema file " << ruta;
    return texto;
}

// The main and the statistics databases as real SQLite files made from the suite's schema, gDB
// and gDBEstadisticas connected to them through the embedded-server rule, every box going to the
// scripted dialogs and the handler's log going to the test's folder.
class BaseServicios : public ::testing::Test {
protected:
    void SetUp() override {
        data_testing::reiniciar(data::gDB());
        data_testing::reiniciar(data::gDBEstadisticas());
        data::DatosSesion() = {};
        data::ConfiguracionGeneral() = {};
        services::TablaConfiguracion().clear();
        services::IdSesion() = 0;
        services::CamposValores().clear();
        rutaPrincipal = carpeta.file(QStringLiteral("empresa.db"));
        rutaEstadisticas = carpeta.file(QStringLiteral("DV_ESTADISTICAS.db"));
        data_testing::crearBase(rutaPrincipal, esquema(BRELKATO_ESQUEMA_SQLITE).constData());
        data_testing::crearBase(rutaEstadisticas, esquema(BRELKATO_ESQUEMA_ESTADISTICAS).constData());
        data::gDB().gLogErr = carpeta.file(QStringLiteral("DB_DVERR.LOG"));
        tempAnterior = qgetenv("temp");
        tmpAnterior = qgetenv("tmp");
        qputenv("temp", carpeta.path().toUtf8());
        qputenv("tmp", carpeta.path().toUtf8());
    }
    void TearDown() override {
        data_testing::reiniciar(data::gDB());
        data_testing::reiniciar(data::gDBEstadisticas());
        restaurar("temp", tempAnterior);
        restaurar("tmp", tmpAnterior);
    }

    static void restaurar(const char* variable, const QByteArray& valor) {
        if (valor.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, valor);
    }

    static void conectar(data::DB_Dll& db, const QString& ruta) {
        db.gServidor = QStringLiteral("sqlite");
        db.gDBName = ruta;
        db.gUsuario = ruta;
        db.gUserPassWord = ruta;
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
    }
    void conectarPrincipal() { conectar(data::gDB(), rutaPrincipal); }
    void conectarEstadisticas() { conectar(data::gDBEstadisticas(), rutaEstadisticas); }

    // Runs statements on a database file behind the program's back (sqlite3 C API).
    static void ejecutar(const QString& ruta, const QString& sql) {
        data_testing::crearBase(ruta, sql.toUtf8().constData());
    }

    // Every row of a query on a database file, each row its columns as text (NULL as "<null>").
    static std::vector<std::vector<QString>> filas(const QString& ruta, const QString& sql) {
        std::vector<std::vector<QString>> resultado;
        sqlite3* base = nullptr;
        if (sqlite3_open_v2(ruta.toUtf8().constData(), &base, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << ruta.toStdString();
            sqlite3_close(base);
            return resultado;
        }
        ado::sqlite::registerTextCollation(base); // the collation of the schema's text columns
        sqlite3_stmt* sentencia = nullptr;
        const QByteArray texto = sql.toUtf8();
        if (sqlite3_prepare_v2(base, texto.constData(), -1, &sentencia, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(base);
            sqlite3_close(base);
            return resultado;
        }
        while (sqlite3_step(sentencia) == SQLITE_ROW) {
            std::vector<QString> fila;
            for (int i = 0; i < sqlite3_column_count(sentencia); ++i) {
                const auto* valor = reinterpret_cast<const char*>(sqlite3_column_text(sentencia, i));
                fila.push_back(valor ? QString::fromUtf8(valor) : QStringLiteral("<null>"));
            }
            resultado.push_back(std::move(fila));
        }
        sqlite3_finalize(sentencia);
        sqlite3_close(base);
        return resultado;
    }

    testing_support::TempFolder carpeta;
    testing_support::ScriptedDialogs dialogos;
    QString rutaPrincipal;
    QString rutaEstadisticas;
    QByteArray tempAnterior;
    QByteArray tmpAnterior;
};

} // namespace services_testing
