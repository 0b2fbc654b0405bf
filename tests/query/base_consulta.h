#pragma once

#include "data/base_prueba.h"
#include "query/lib_cls_cons3.h"
#include "query/lib_frm_cons3.h"
#include "query/mascara_consulta.h"
#include "support/base_de_ventana.h"
#include "json/qstring_printer.h"

#include "platform/files.h"

#include <QByteArray>
#include <QFile>
#include <QPushButton>
#include <QString>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace query_testing {

// The tables the query tests read, beside the suite's schema.
inline constexpr const char* kTablas = R"sql(
INSERT INTO BRELKATO VALUES ('   1', 'Auto'), ('   2', 'Camioneta'), ('  10', 'Camion'), ('  12', 'Acoplado'),
                            ('  20', 'Moto');
CREATE TABLE TA_MARCAS (ID integer PRIMARY KEY, codigo char(4), descripcion varchar(30),
                        FECHAHORA_GRABACION datetime);
INSERT INTO TA_MARCAS VALUES (1, '   7', 'Ford', NULL), (2, '   8', 'Fiat', NULL);
CREATE VIEW v_mv_mutuales AS SELECT * FROM TA_MARCAS;
CREATE TABLE SOLO_ID (ID integer PRIMARY KEY);
CREATE TABLE VT_CLIENTES (RAZON_SOCIAL varchar(40), CODIGO char(6), CONTACTO varchar(20), Dada_De_Baja int,
                          Codigo_sucursal char(3));
INSERT INTO VT_CLIENTES VALUES ('Zapateria Sur', '   100', 'Ana', 0, '001'), ('Almacen Norte', '   200', 'Luis', 0, '002'),
                               ('Baja SA', '   300', 'Eva', 1, '003');
CREATE TABLE MA_CLIENTES (Razon_Social varchar(40), Codigo char(6), Codigo_sucursal char(3));
INSERT INTO MA_CLIENTES VALUES ('Almacen Norte', '   200', '002'), ('Zapateria Sur', '   100', '001');
CREATE TABLE V_TA_Rubros (IDRubro int, DESCRIPCION varchar(30));
INSERT INTO V_TA_Rubros VALUES (1, 'Repuestos'), (2, 'Lubricantes');
CREATE TABLE VT_MA_ARTICULOS (IDARTICULO varchar(25), DESCRIPCION varchar(40), PUNTOPEDIDO int, Stock int,
                              SUSPENDIDO int, Cantidad varchar(12));
INSERT INTO VT_MA_ARTICULOS VALUES ('A1', 'Bujia', 0, 5, 0, '0.00'), ('A2', 'Filtro', 10, 20, 0, '1,0'),
                                   ('A3', 'Correa', 10, 3, 0, '0.00'), ('A4', 'Junta', 10, 10, 0, '0.00');
)sql";

// A real database made from the suite's schema plus the tables above (an SQLite file, or for a
// fixture that says so a PostgreSQL server's), gDB connected to it, the application folder in the
// test's own folder and every box going to the scripted dialogs.
class BaseConsulta : public ::testing::Test {
protected:
    // "SQLite" or "PostgreSQL".
    virtual std::string cualBase() const { return "SQLite"; }

    void SetUp() override {
        BRELKATO_BASE_DE_VENTANA(cualBase());
        data_testing::reiniciar(data::gDB());
        data::DatosSesion() = {};
        data::ConfiguracionGeneral() = {};
        homeAnterior = qgetenv("BRELKATO_HOME");
        qputenv("BRELKATO_HOME", carpeta.path().toUtf8());
        ruta = carpeta.file(QStringLiteral("empresa.db"));
        base = ventana_testing::nuevaBase(cualBase());
        const QString fallo = base->crear(carpeta);
        ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
        QString tablas = QString::fromUtf8(kTablas);
        if (enServidor())
            tablas.replace(QStringLiteral(" datetime"), QStringLiteral(" timestamp"));
        ejecutar(tablas);
        auto& db = data::gDB();
        db.gUsuario = QStringLiteral("OPERADOR");
        base->apuntar(db); // a server's login is its database's name
        db.gLogErr = carpeta.file(QStringLiteral("DVERR.LOG"));
        db.OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
        db.gUsuario = QStringLiteral("OPERADOR");
    }
    void TearDown() override {
        data_testing::reiniciar(data::gDB());
        if (homeAnterior.isNull())
            qunsetenv("BRELKATO_HOME");
        else
            qputenv("BRELKATO_HOME", homeAnterior);
    }

    bool enServidor() const { return cualBase() == "PostgreSQL"; }
    void ejecutar(const QString& sql) {
        const QString fallo = base->ejecutar(sql);
        EXPECT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    }
    void configurar(const QString& clave, const QString& valor) {
        ejecutar(enServidor()
                     ? QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('%1', '%2') "
                                      "ON CONFLICT (Clave) DO UPDATE SET Valor = EXCLUDED.Valor;")
                           .arg(clave, valor)
                     : QStringLiteral("INSERT OR REPLACE INTO TA_CONFIGURACION (Clave, Valor) VALUES ('%1', "
                                      "'%2');")
                           .arg(clave, valor));
    }
    // Every row of a query on the database, each row its columns as text.
    std::vector<QStringList> filas(const QString& sql) { return base->filas(sql); }

    // A mask-file record as the suite's files hold them.
    // The texts of one column of the list, row by row, as the window holds them.
    static QStringList columna(query::Lib_FrmCons3& w, int c) {
        QStringList textos;
        for (int f = 0; f < w.modelo().filas(); ++f)
            textos.append(w.modelo().celda(f, c));
        return textos;
    }

    static QByteArray registro(const QString& origen, const QString& lista, const QString& filtro = {}) {
        query::MascaraConsulta m;
        m.Encabezado = QStringLiteral("PRUEBA");
        m.Origen = origen;
        m.ListaCampos = lista;
        m.Filtro = filtro;
        return m.aBytes();
    }
    QString escribirMascaras(const std::vector<QByteArray>& registros,
                             const QString& nombre = QStringLiteral("consultas.dvn")) {
        const QString archivo = carpeta.file(nombre);
        QFile f(archivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QByteArray& r : registros)
            f.write(r);
        return archivo;
    }

    // What the window received and how the operator answers it, queued before the query runs.
    void alMostrar(std::function<int(query::Lib_FrmCons3&)> guion) {
        dialogos.answerModal(
            [guion](QDialog& ventana) { return guion(static_cast<query::Lib_FrmCons3&>(ventana)); });
    }

    testing_support::TempFolder carpeta;
    testing_support::ScriptedDialogs dialogos;
    QString ruta; // the SQLite file (an SQLite fixture)
    std::unique_ptr<ventana_testing::BaseDeVentana> base;
    QByteArray homeAnterior;
};

} // namespace query_testing
