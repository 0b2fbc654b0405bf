// The lookup dispatcher: its column rules, the mask path and the direct path.
#include "base_consulta.h"

#include "query/consulta_por_tabla.h"

#include <QTest>
#include <QTreeView>

using query::ConsultaPorTabla;
using query::Lib_FrmCons3;
using query::ReglasDeColumnas;

namespace {

// One case of the column rules: the table name given, the name expected back, and the expected C,
// K and E.
struct Regla {
    QString nombre;
    QString nombreFinal;
    QString C;
    QString K;
    QString E;
};

TEST(ReglasDeColumnas, TheSuiteTablesAndTheDerivedKeys) {
    // Distinctive starting values show which outputs a rule leaves alone. The last three tables
    // match no rule and get all three values back untouched.
    const QString c = QStringLiteral("mias"), k = QStringLiteral("mia"), e = QStringLiteral("extra");
    // Many rules empty E, and some rename the table, as ta_comprobantes becomes VT_TA_Cpte.
    const std::vector<Regla> reglas = {
        {"VT_Clientes", "VT_Clientes", "Razon_Social", "Codigo", ""},
        {"ta_comprobantes", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
        {"V_TA_Cpte", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
        {"V_TA_PERCEPCION", "V_TA_PERCEPCION", "DESCRIPCION", "IDPERCEPCION", ""},
        {"V_TA_RETENCIONES", "V_TA_RETENCIONES", "DESCRIPCION", "IDRETENCION", ""},
        {"v_ta_unidadnegocio", "v_ta_unidadnegocio", "DESCRIPCION", "CODIGO", ""},
        {"V_ta_PoliticaPrecios", "V_ta_PoliticaPrecios", "Descripcion", "codigo", ""},
        {"V_TA_CATEGORIAARTICULO", "V_TA_CATEGORIAARTICULO", "DESCRIPCION", "idcategoria", ""},
        {"V_TA_Rubros", "V_TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"V_TA_Tecnicos", "V_TA_Tecnicos", "NOMBRE", "IDTecnico", ""},
        {"V_TA_Deposito", "V_TA_Deposito", "DESCRIPCION", "IDDeposito", ""},
        {"V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
        {"V_TA_TipoArticulo", "V_TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"V_TA_Cajas", "V_TA_Cajas", "DESCRIPCION", "IDCajas", ""},
        {"P_TA_Areas", "P_TA_Areas", "Descripcion", "IDAreas", ""},
        {"P_MA_Empresas", "P_MA_Empresas", "NombreEmpresa", "IDEmpresa", ""},
        {"P_TA_IDIOMAS", "P_TA_IDIOMAS", "Descripcion", "IDIDIOMA", ""},
        {"P_SINDICATOS", "P_SINDICATOS", "Descripcion", "IdSindicato", ""},
        {"P_TA_Funciones", "P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
        {"TA_Rubros", "TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"TA_TipoArticulo", "TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"TA_Categoria", "TA_Categoria", "DESCRIPCION", "IDCategoria", ""},
        {"P_MA_Clientes", "P_MA_Clientes", "RAZON_SOCIAL", "IDCLIENTE", ""},
        {"TA_Cpte", "TA_Cpte", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"V_TA_VENDEDORES", "V_TA_VENDEDORES", "NOMBRE", "idvendedor", "NOMBRE"},
        {"ma_articulos", "ma_articulos", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"V_MV_COTIZAR", "V_MV_COTIZAR", "COT_OBSERVACIONES", "IDARTICULO", "COT_OBSERVACIONES"},
        {"MA_MODELOS", "MA_MODELOS", "NOMBRE", "NOMBRE", "NOMBRE"},
        {"MA_CHOFERES", "MA_CHOFERES", "APELLIDO", "CODIGO", "NOMBRES"},
        {"MA_DESTINATARIOS", "MA_DESTINATARIOS", "NOMBRE", "CODIGO", "NOMBRE"},
        {"MA_VEHICULOS", "MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MODELO,TIPO", "PATENTE", "MODELO"},
        {"MV_EJERCICIOS", "MV_EJERCICIOS", "DESCRIPCION", "PERIODO", "DESCRIPCION"},
        {"TA_USUARIOS", "TA_USUARIOS", "NOMBRE", "NOMBRE", ""},
        {"TA_MARCAS", "TA_MARCAS", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"ta_codigospostales", "ta_codigospostales", "LOCALIDAD", "cp", "LOCALIDAD"},
        {"ma_proveedores", "ma_proveedores", "Razon_Social", "Codigo", "Razon_Social"},
        {"MA_AGENDA", "MA_AGENDA", "Razon_Social", "Codigo", "Razon_Social"},
        {"MA_CLIENTES", "MA_CLIENTES", "Razon_Social", "Codigo", "Codigo_sucursal"},
        {"MA_CUENTAS", "MA_CUENTAS", "Descripcion", "Codigo", "Descripcion"},
        {"[ma_cargos]", "[ma_cargos]", "nombre", "Codigo", "nombre"},
        {"MV_PROYECTOS", "MV_PROYECTOS", "ASUNTO", "ID", "ASUNTO"},
        {"MV_STOCK", "MV_STOCK", "mias", "mia", "extra"},
        {"[MA_OTRA]", "[MA_OTRA]", "mias", "mia", "extra"},
        {"BRELKATO", "BRELKATO", "mias", "mia", "extra"},
    };
    for (const Regla& r : reglas) {
        // Labels any failure with the table name of the case.
        SCOPED_TRACE(r.nombre.toStdString());
        // Fresh copies are made for each case, since ReglasDeColumnas can change all four
        // arguments in place.
        QString nombre = r.nombre, C = c, K = k, E = e;
        ReglasDeColumnas(nombre, C, K, E);
        EXPECT_EQ(nombre, r.nombreFinal);
        EXPECT_EQ(C, r.C);
        EXPECT_EQ(K, r.K);
        EXPECT_EQ(E, r.E);
    }
}

class Despachador : public query_testing::BaseConsulta {
protected:
    // gConsulta's settings outlive a single test, so each test starts with mask files off and no
    // returned fields left over.
    void SetUp() override {
        BaseConsulta::SetUp();
        query::gConsulta().gUsarMascarasConsultas = false;
        query::gConsulta().CmpsDevueltos.clear();
    }
};

TEST_F(Despachador, DirectPathWithoutMaskFile) {
    QString nombre = QStringLiteral("V_TA_Rubros"), C, K, E;
    alMostrar([](Lib_FrmCons3& w) {
        // The direct path builds "select C,K from" the given name, followed by the clause and a
        // trailing space.
        EXPECT_EQ(w.sql, QStringLiteral("select DESCRIPCION,IDRubro from V_TA_Rubros where IDRubro > 0 "));
        // Filtering the first column by "lub" leaves Lubricantes, and Enter chooses it, so K gets
        // its IDRubro, 2.
        w.Busqueda(0, QStringLiteral("lub"));
        QTest::keyClick(w.ListView1, Qt::Key_Return);
        return w.result();
    });
    ConsultaPorTabla(nombre, C, K, E, true, QStringLiteral("where IDRubro > 0"));
    EXPECT_EQ(K, QStringLiteral("2"));
    EXPECT_TRUE(E.isEmpty());

    QString otra = QStringLiteral("V_TA_Rubros"), C2, K2, E2;
    // With no direct query and no mask file, no window opens and K is left holding the key
    // column's name from the rules.
    ConsultaPorTabla(otra, C2, K2, E2, false, QString());
    EXPECT_TRUE(dialogos.shown().size() == 1u) << "no file and no direct query: no window";
    EXPECT_EQ(K2, QStringLiteral("IDRubro"));
}

TEST_F(Despachador, MaskPathReturnsTheKeyAndTheSecondValue) {
    escribirMascaras(
        {registro(QStringLiteral("MA_CLIENTES"), QStringLiteral("|Razon_Social|Codigo|Codigo_sucursal|"))});
    query::gConsulta().gUsarMascarasConsultas = true;
    // The file was written as consultas.dvn, so this upper-case path works only through case-blind
    // name resolution.
    query::gConsulta().gRutaMascaraConsultas = carpeta.file(QStringLiteral("CONSULTAS.DVN"));
    QString nombre = QStringLiteral("MA_CLIENTES"), C, K, E;
    alMostrar([](Lib_FrmCons3& w) {
        // The mask path builds its own statement from the record's fields, with TOP 1000,
        // with(nolock) and ordering by the first field.
        EXPECT_EQ(w.sql,
                  QStringLiteral("SELECT TOP 1000 Razon_Social,Codigo,Codigo_sucursal FROM MA_CLIENTES  "
                                 "with(nolock)  ORDER BY Razon_Social "));
        w.Busqueda(0, QStringLiteral("zap"));
        QTest::keyClick(w.ListView1, Qt::Key_Return);
        return w.result();
    });
    ConsultaPorTabla(nombre, C, K, E, false, QString());
    // K keeps the padded code. E gets the chosen row's Codigo_sucursal, which is the E column the
    // rules give MA_CLIENTES.
    EXPECT_EQ(K, QStringLiteral("   100"));
    EXPECT_EQ(E, QStringLiteral("001"));
    // Nothing is added to CmpsDevueltos on this path.
    EXPECT_TRUE(query::gConsulta().CmpsDevueltos.isEmpty());
}

TEST_F(Despachador, WithoutAMaskRecordTheComposedStatementIsUsed) {
    // Masks are off from SetUp and the file's only record is for another table, so the statement
    // comes from the rules and the given clause.
    escribirMascaras({registro(QStringLiteral("OTRA"), QStringLiteral("|X|Y|"))});
    QString clientes = QStringLiteral("vt_clientes"), C, K, E;
    alMostrar([](Lib_FrmCons3& w) {
        EXPECT_EQ(w.sql,
                  QStringLiteral("select Razon_Social,CODIGO from vt_clientes where Dada_De_Baja = 0 "));
        EXPECT_EQ(w.CampoDevuelto, QStringLiteral("CODIGO"));
        // Cancelling returns nothing, so K and E stay empty.
        QTest::mouseClick(w.CmdCancelar, Qt::LeftButton);
        return w.result();
    });
    ConsultaPorTabla(clientes, C, K, E, false, QStringLiteral("where Dada_De_Baja = 0"));
    EXPECT_TRUE(K.isEmpty());
    EXPECT_TRUE(E.isEmpty());
}

TEST_F(Despachador, TheMaskRecordDecidesWhenMasksAreOn) {
    escribirMascaras(
        {registro(QStringLiteral("VT_CLIENTES"), QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|"))});
    query::gConsulta().gUsarMascarasConsultas = true;
    query::gConsulta().gRutaMascaraConsultas = carpeta.file(QStringLiteral("CONSULTAS.DVN"));
    QString nombre = QStringLiteral("VT_CLIENTES"), C, K, E;
    alMostrar([](Lib_FrmCons3& w) {
        // The Dada_De_Baja filter comes from neither the record nor the call. It leaves out the
        // one row marked 1, hence two rows.
        EXPECT_TRUE(w.sql.contains(QStringLiteral("FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0")));
        EXPECT_EQ(w.modelo().filas(), 2);
        w.Busqueda(0, QStringLiteral("alm"));
        QTest::keyClick(w.ListView1, Qt::Key_Return);
        return w.result();
    });
    ConsultaPorTabla(nombre, C, K, E, false, QString());
    EXPECT_EQ(K, QStringLiteral("   200"));
    // C takes the rules' spelling Razon_Social, not the record's RAZON_SOCIAL.
    EXPECT_EQ(C, QStringLiteral("Razon_Social"));
}

} // namespace
