// The vehicle-types window with the query engine wired into its Consultar command: F5 on the code
// field lists the vehicle types, typing narrows the selection and Enter brings the row.
#include "base_consulta.h"

#include "maintenance/frm_brelkato.h"
#include "services/mascaras_consultas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using maintenance::FRMBrelkato;
using query::Lib_FrmCons3;

namespace {

// Each test starts from an FRMBrelkato window that is shown, active and initialised, with focus on
// the code field and query::ConsultarTabla installed as the class-wide query hook.
class Programa : public query_testing::BaseConsulta {
protected:
    void SetUp() override {
        BaseConsulta::SetUp();
        data::gDB().gEsAdmin = true;
        // The start-up writes the default masks, none of them for BRELKATO.
        services::CrearMascarasConsultas(carpeta.file(QStringLiteral("consultas.dvn")));
        // The hook is static, so TearDown has to clear it. F5 on the code field reaches the list
        // window through it, and there alMostrar's script acts.
        FRMBrelkato::setConsultaTabla(&query::ConsultarTabla);
        ventana = std::make_unique<FRMBrelkato>();
        ventana->show();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
        ventana->Inicializa();
        ventana->txtFields[0]->setFocus();
    }
    void TearDown() override {
        // The window goes first, then the hook, then the base's own teardown.
        ventana.reset();
        FRMBrelkato::setConsultaTabla({});
        BaseConsulta::TearDown();
    }
    std::unique_ptr<FRMBrelkato> ventana;
};

TEST_F(Programa, F5OnTheCodeListsTheVehicleTypesAndEnterShowsTheRow) {
    alMostrar([](Lib_FrmCons3& w) {
        EXPECT_EQ(w.modelo().filas(), 5);
        EXPECT_EQ(w.modelo().encabezados(),
                  (QStringList{QStringLiteral("descripcion"), QStringLiteral("codigo")}));
        // The box text accumulates: "cami" selects Camion, then "camione" selects Camioneta.
        QTest::keyClicks(w.CmbSearch[0]->lineEdit(), QStringLiteral("cami"));
        EXPECT_EQ(w.modelo().celda(w.filaSeleccionada(), 0), QStringLiteral("Camion"));
        QTest::keyClicks(w.CmbSearch[0]->lineEdit(), QStringLiteral("one"));
        EXPECT_EQ(w.modelo().celda(w.filaSeleccionada(), 0), QStringLiteral("Camioneta"));
        QTest::keyClick(w.ListView1, Qt::Key_Return);
        return w.result();
    });
    QTest::keyClick(ventana->txtFields[0], Qt::Key_F5);
    // No scripted answer is left over, so the script ran on a list window that was really shown.
    EXPECT_EQ(dialogos.pending(), 0u) << "the list window was shown";
    // The accepted row fills both fields, code 2 and Camioneta, and puts the window in modify
    // mode.
    EXPECT_EQ(ventana->txtFields[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(ventana->txtFields[1]->text(), QStringLiteral("Camioneta"));
    EXPECT_TRUE(ventana->ModoModifica);
}

TEST_F(Programa, CancellingTheListLeavesTheCodeEmpty) {
    alMostrar([](Lib_FrmCons3& w) {
        QTest::mouseClick(w.CmdCancelar, Qt::LeftButton);
        return w.result();
    });
    // A message answer of OK is queued before F5. With the list cancelled the code stays empty and
    // modify mode stays off.
    dialogos.answerMessage(platform::answer::OK);
    QTest::keyClick(ventana->txtFields[0], Qt::Key_F5);
    EXPECT_TRUE(ventana->txtFields[0]->text().isEmpty());
    EXPECT_FALSE(ventana->ModoModifica);
}

} // namespace
