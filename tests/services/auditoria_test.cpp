/*
 * Tests the audit routines against a real SQLite main database. RegistrarIngreso inserts a
 * Control_Acceso row and keeps its Id in IdSesion, and RegistrarEgreso closes the row that
 * IdSesion names. RegistrarAccion writes one V_MV_CPTEACCIONES row, and FechaServidor reads the
 * server's clock. The fixture connects gDB in SetUp and pins the platform clock, so the timestamps
 * that are written can be compared as text. Other workstations and concurrent copies are simulated
 * by writing into the file through the base class's sqlite helpers, outside the program's
 * connection.
 */
#include "base_servicios.h"

#include "services/auditoria.h"

#include "commonlib/equipo.h"
#include "platform/clock.h"
#include "platform/process.h"

#include <QDateTime>

#include <gtest/gtest.h>

using data::DatosSesion;
using namespace services;
using namespace services_testing;

namespace {

// Adds a connected main database and a fixed clock to BaseServicios. Also adds readers for the two
// audit tables, whose rows come back as text with NULL spelled <null>.
class Auditoria : public BaseServicios {
protected:
    // The base SetUp has to run first, because it creates the database files and resets gDB, which
    // conectarPrincipal then opens.
    void SetUp() override {
        BaseServicios::SetUp();
        conectarPrincipal();
        // A known moment, day and month different, so a date written month first shows.
        platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 41, 7)); });
    }
    // Hands setClock an empty function so the pinned moment from SetUp does not reach later tests,
    // and does this before the base class resets the connections.
    void TearDown() override {
        platform::setClock({});
        BaseServicios::TearDown();
    }
    // Every access row in Id order. Column 6 is EGRESO, so a row that is still open reads <null>
    // there.
    std::vector<std::vector<QString>> accesos() {
        return filas(rutaPrincipal,
                     QStringLiteral("SELECT Id, Maquina, Usuario, Formulario, Tarea, Ingreso, EGRESO, "
                                    "NombreUsuario FROM Control_Acceso ORDER BY Id"));
    }
    // Every action row in Id order, with the eleven columns RegistrarAccion writes, indexed 0 to
    // 10 as the tests compare them.
    std::vector<std::vector<QString>> acciones() {
        return filas(rutaPrincipal,
                     QStringLiteral("SELECT TC, IdComprobante, IdComplemento, Tipo_accion, FECHAHORA, "
                                    "Usuario, PC, SYSTEMUSER, Proceso, ProcesoLote, Cuenta FROM "
                                    "V_MV_CPTEACCIONES ORDER BY Id"));
    }
    // Another workstation's run, written behind this program's back.
    void otraEstacion() {
        // The row has no EGRESO, so it stays open, and its Maquina differs from this workstation's
        // name.
        ejecutar(rutaPrincipal,
                 QStringLiteral("INSERT INTO Control_Acceso (Maquina, Usuario, Formulario, Tarea, "
                                "Ingreso, NombreUsuario) VALUES ('OTRA PC', 'BETO', 'VENTAS', '', "
                                "'01/01/26 08:00', 'beto');"));
    }
};

} // namespace

// Interleaves another workstation's rows around two runs of this program. This gives five rows:
// other, first run, other, second run, other. Each exit must close only the row its own session
// created.
TEST_F(Auditoria, EachRunClosesItsOwnAccessRow) {
    otraEstacion();
    // DatosSesion() gives the shared session data by reference, so this sets the user that
    // RegistrarIngreso records.
    DatosSesion().UsuarioLogeado = QStringLiteral("Ana");
    RegistrarIngreso(QString());
    const std::int32_t primera = IdSesion();
    otraEstacion();
    IdSesion() = 0; // a second run of the same program on this workstation
    RegistrarIngreso(QString());
    const std::int32_t segunda = IdSesion();
    otraEstacion();
    EXPECT_GT(primera, 1);
    EXPECT_GT(segunda, primera);
    // Three rows from the other workstation plus the two runs.
    ASSERT_EQ(accesos().size(), 5u);

    // Reads the table afresh on each call, so it sees the latest update. An Id with no row gives a
    // marker distinct from <null>.
    const auto egreso = [&](std::int32_t id) {
        for (const auto& fila : accesos())
            if (fila[0] == QString::number(id))
                return fila[6];
        return QStringLiteral("<sin fila>");
    };
    // Puts back the first run's Id, as that run would hold it, before its exit.
    IdSesion() = primera;
    RegistrarEgreso();
    EXPECT_NE(egreso(primera), QStringLiteral("<null>"));
    EXPECT_EQ(egreso(segunda), QStringLiteral("<null>")) << "the other run's row stays open";
    IdSesion() = segunda;
    RegistrarEgreso();
    // The exit comes from the pinned clock as day/month/two-digit year and hours:minutes, with
    // seconds dropped: 09:41:07 on 14 March 2026 becomes 14/03/26 09:41.
    EXPECT_EQ(egreso(segunda), QStringLiteral("14/03/26 09:41"));
    for (const auto& fila : accesos()) {
        if (fila[1] == QStringLiteral("OTRA PC")) {
            EXPECT_EQ(fila[6], QStringLiteral("<null>")) << "other workstations' rows are never closed";
        }
    }
    // No error box appeared at any step.
    EXPECT_TRUE(dialogos.shown().empty());
}

// The blanks and the apostrophe in the user name show how each column treats the text.
TEST_F(Auditoria, TheAccessRowRecordsWhoWhereWhatAndWhen) {
    DatosSesion().UsuarioLogeado = QStringLiteral(" Ana'Paz ");
    RegistrarIngreso(QStringLiteral("frmPrueba"));
    const auto filasAcceso = accesos();
    ASSERT_EQ(filasAcceso.size(), 1u);
    const auto& fila = filasAcceso[0];
    EXPECT_EQ(fila[0], QString::number(IdSesion()));
    // Maquina is expected to be this workstation's name in capitals.
    EXPECT_EQ(fila[1], commonlib::Equipo().NombreEquipo().toUpper());
    // From " Ana'Paz ", Usuario is expected trimmed and in capitals. NombreUsuario, column 7,
    // keeps the blanks and the letter case, but it too loses the apostrophe.
    EXPECT_EQ(fila[2], QStringLiteral("ANAPAZ")) << "apostrophes are dropped from the field list";
    EXPECT_EQ(fila[3], QStringLiteral("FRMPRUEBA"));
    // With no menu row for this user, Tarea is expected to be the executable's name in capitals.
    EXPECT_EQ(fila[4], platform::executableName().toUpper()) << "database-named login without a menu task";
    // Ingreso uses the same minute-precision text as the exit in the first test.
    EXPECT_EQ(fila[5], QStringLiteral("14/03/26 09:41"));
    EXPECT_EQ(fila[6], QStringLiteral("<null>"));
    EXPECT_EQ(fila[7], QStringLiteral(" AnaPaz "));
}

// Seeds a menu entry whose program path names this executable and grants it to ANA. The user signs
// in as lowercase ana, so the lookup is expected to ignore letter case and to return the menu's
// description in capitals.
TEST_F(Auditoria, TheTaskComesFromTheUsersMenu) {
    ejecutar(rutaPrincipal, QStringLiteral("INSERT INTO TA_MENU VALUES (7, 'C:\\QUIRVEX\\%1.EXE', 'Tipos de "
                                           "vehiculos');"
                                           "INSERT INTO TA_TAREAS VALUES ('ANA', 7);")
                                .arg(platform::executableName()));
    DatosSesion().UsuarioLogeado = QStringLiteral("ana");
    RegistrarIngreso(QString());
    ASSERT_EQ(accesos().size(), 1u);
    EXPECT_EQ(accesos()[0][4], QStringLiteral("TIPOS DE VEHICULOS"));

    // Another login than the database's, without a task: the task stays empty.
    ejecutar(rutaPrincipal, QStringLiteral("DELETE FROM TA_TAREAS;"));
    // Changing the database login and removing the grants makes the second run record an empty
    // Tarea, where the previous test recorded the executable's name.
    data::gDB().gUsuario = QStringLiteral("operador");
    // Zeroing IdSesion before the second ingress gives a second row, as in the first test.
    IdSesion() = 0;
    RegistrarIngreso(QString());
    ASSERT_EQ(accesos().size(), 2u);
    EXPECT_EQ(accesos()[1][4], QString());
    // IdSesion follows the newest row.
    EXPECT_EQ(IdSesion(), accesos()[1][0].toInt());
}

// UsuarioLogeado is empty after the fixture reset, so RegistrarIngreso is expected to fill it with
// the connection's login. For these SQLite connections, BaseServicios::conectar sets that login to
// the database path.
TEST_F(Auditoria, TheSignedInUserDefaultsToTheDatabaseLogin) {
    RegistrarIngreso(QString());
    EXPECT_EQ(DatosSesion().UsuarioLogeado, data::gDB().gUsuario);
}

// IdSesion is still 0 from the base SetUp, so the exit must leave the other workstation's row, the
// only row in the table, open.
TEST_F(Auditoria, WithoutARunTheExitClosesNothing) {
    otraEstacion();
    RegistrarEgreso();
    EXPECT_EQ(accesos()[0][6], QStringLiteral("<null>"));
    EXPECT_TRUE(dialogos.shown().empty());
}

// Dropping the table makes the exit's update fail, and a non-zero IdSesion makes the exit try it.
// The scripted answers are used in order: Retry runs the update a second time, then Abort stops
// it, which makes two boxes.
TEST_F(Auditoria, AFailedExitUpdateGoesToTheErrorDialogAndRetriesWhenAsked) {
    ejecutar(rutaPrincipal, QStringLiteral("DROP TABLE Control_Acceso;"));
    IdSesion() = 4;
    dialogos.answerMessage(platform::answer::Retry);
    dialogos.answerMessage(platform::answer::Abort);
    RegistrarEgreso();
    ASSERT_EQ(dialogos.shown().size(), 2u) << "the update ran again after Reintentar";
    for (const auto& caja : dialogos.shown()) {
        EXPECT_TRUE(caja.text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (")));
        // Both boxes name RegistrarEgreso at the end of the title.
        EXPECT_TRUE(caja.title.endsWith(QStringLiteral(" - RegistrarEgreso Aviso al operador!!! - 2 ")))
            << caja.title.toStdString();
        EXPECT_EQ(caja.buttons, platform::Buttons::AbortRetryIgnore);
    }
    // Besides the boxes, the handler's message reaches DVERR.LOG in the test folder, which is
    // where BaseServicios points temp and tmp.
    EXPECT_TRUE(leerArchivo(carpeta.file(QStringLiteral("DVERR.LOG"))).contains("Rutina: - RegistrarEgreso"));
}

// The BEFORE INSERT trigger writes the other copy's row first, with Tarea OTRA COPIA. Its WHEN
// clause stops it from firing on its own insert, so exactly one extra row appears, with the lower
// Id.
TEST_F(Auditoria, TheRunKeepsTheRowItsInsertCreatedWhateverIsInsertedBetween) {
    // A second copy of the program, started in the same minute by the same user on this
    // workstation, writes its row between this run's read of the largest Id and its own insert.
    ejecutar(rutaPrincipal,
             QStringLiteral(
                 "CREATE TRIGGER otra_copia BEFORE INSERT ON Control_Acceso "
                 "WHEN NEW.Tarea <> 'OTRA COPIA' BEGIN "
                 "INSERT INTO Control_Acceso (Maquina, Usuario, Formulario, Tarea, Ingreso, NombreUsuario) "
                 "VALUES (NEW.Maquina, NEW.Usuario, NEW.Formulario, 'OTRA COPIA', NEW.Ingreso, "
                 "NEW.NombreUsuario); END;"));
    DatosSesion().UsuarioLogeado = QStringLiteral("Ana");
    RegistrarIngreso(QString());
    const auto filasAcceso = accesos();
    ASSERT_EQ(filasAcceso.size(), 2u);
    ASSERT_EQ(filasAcceso[0][4], QStringLiteral("OTRA COPIA")) << "the other copy's row comes first";
    // IdSesion must name the row made by the program's own insert, even though the other copy's
    // row has the same user, workstation and minute.
    EXPECT_EQ(QString::number(IdSesion()), filasAcceso[1][0]) << "this run's own row";

    // The exit then closes only this run's row.
    RegistrarEgreso();
    EXPECT_EQ(accesos()[0][6], QStringLiteral("<null>")) << "the other copy's row stays open";
    EXPECT_NE(accesos()[1][6], QStringLiteral("<null>"));
}

// The blanks and the apostrophe in the arguments show how each column is trimmed and quoted.
TEST_F(Auditoria, RegistrarAccionWritesItsElevenColumns) {
    DatosSesion().UsuarioLogeado = QStringLiteral("ana");
    DatosSesion().ParametroAdicional = QStringLiteral("extra");
    QString complemento;
    RegistrarAccion(QStringLiteral(" FA "), QStringLiteral("0001-00000012"), complemento, false, true,
                    QString(), QStringLiteral("  Cambio de l'auto  "),
                    QStringLiteral("  1.1.01.001.0001.99 "), false);
    // complemento goes in empty and comes back as 0, the same value stored in IdComplemento.
    EXPECT_EQ(complemento, QStringLiteral("0"));
    const auto filasAccion = acciones();
    ASSERT_EQ(filasAccion.size(), 1u);
    const auto& fila = filasAccion[0];
    // TC " FA " is expected trimmed, then padded on the left to four characters.
    EXPECT_EQ(fila[0], QStringLiteral("  FA"));
    EXPECT_EQ(fila[1], QStringLiteral("0001-00000012"));
    EXPECT_EQ(fila[2], QStringLiteral("0"));
    // Only modificacion is set, so the kind is M.
    EXPECT_EQ(fila[3], QStringLiteral("M"));
    EXPECT_FALSE(fila[4].isEmpty());
    EXPECT_EQ(fila[5], QStringLiteral("ana"));
    EXPECT_EQ(fila[6], commonlib::Equipo().NombreEquipo());
    EXPECT_EQ(fila[7], QStringLiteral("Cambio de l'auto"))
        << "the apostrophe is recorded, not a broken insert";
    // Proceso is the executable's name and ParametroAdicional joined by a blank.
    EXPECT_EQ(fila[8], platform::executableName() + QStringLiteral(" extra"));
    EXPECT_EQ(fila[9], QString());
    // The account is expected to be the first 15 characters of the trimmed text, which drops the
    // final .99.
    EXPECT_EQ(fila[10], QStringLiteral("1.1.01.001.0001"));
    EXPECT_TRUE(dialogos.shown().empty());
}

// Each case sets the three flags. With none set the kind is B, and with all three set the error
// flag wins over alta and modificacion, giving ER.
TEST_F(Auditoria, TheKindOfActionFollowsTheFlags) {
    const struct {
        bool alta, modificacion, error;
        const char* tipo;
    } casos[] = {{true, false, false, "A"},
                 {false, true, false, "M"},
                 {false, false, false, "B"},
                 {true, true, true, "ER"}};
    for (const auto& c : casos) {
        QString complemento = QStringLiteral("3");
        RegistrarAccion(QString(), QString(), complemento, c.alta, c.modificacion, QString(),
                        QStringLiteral("Intento de inicio de sesion fallido"), QString(), c.error);
    }
    const auto filasAccion = acciones();
    // One action row per case, in the order of the calls.
    ASSERT_EQ(filasAccion.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i)
        EXPECT_EQ(filasAccion[i][3], QString::fromLatin1(casos[i].tipo));
}

// complemento must read as a number. With A-1, RegistrarAccion writes no row and shows no box.
TEST_F(Auditoria, ANonNumericComplementFailsSilently) {
    QString complemento = QStringLiteral("A-1");
    RegistrarAccion(QStringLiteral("FA"), QStringLiteral("1"), complemento, true, false, QString(),
                    QStringLiteral("x"), QString(), false);
    EXPECT_TRUE(acciones().empty());
    EXPECT_TRUE(dialogos.shown().empty());
}

// Compared against the real clock within a second either way, so FechaServidor does not follow the
// pinned platform clock. It must also carry no milliseconds.
TEST_F(Auditoria, FechaServidorIsTheServersClockToTheSecond) {
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime fecha = FechaServidor();
    EXPECT_GE(fecha, antes);
    EXPECT_LE(fecha, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(fecha.time().msec(), 0);
}
