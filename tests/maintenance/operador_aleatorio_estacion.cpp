// One workstation of the random operator: the vehicle-types window in a process of its own, fed
// bursts of random keys and clicks that are all posted into its event queue before any of them is
// handled, as an impatient operator types ahead of the program. Driven line by line from its
// standard input (tests/maintenance/operador_aleatorio.cpp is the driver):
//   abrir <file> | conectar <server> <database>
//                       opens the database (as ventana_remota does), registers this run in
//                       Control_Acceso as the program's start-up does, and shows the window
//   verificar sqlite <file> | verificar odbc <connection string>
//                       how this process reads the table behind the window's back, to check each
//                       message box against the database at the moment it is shown
//   semilla <n>         seeds the operator's choices (keys, clicks, answers to boxes)
//   rafaga <n>          posts n random actions at once, then lets the program run until it is
//                       idle again
//   planilla <kind>     the destination the next spreadsheet is saved to: "buena", "llena" (the
//                       disk fills up while it is written) or "solo-lectura"
//   salir               closes the window as the operator does and ends
// After each command it writes what the window claimed and what the operator saw, one line each:
//   grabo <asked 0/1> <code>|<description>     a save the window reported as done (no error left)
//   borro <code>                                a delete the window reported as done
//   caja <checked 0/1> <text>                   a box shown (its line breaks as "/")
//   falla <text>                                something the window said or did that is untrue
//   planilla <kind>                             a spreadsheet saved to that kind of destination
//   cierra                                      the operator answered No to a lost connection
// and then "fin <code>|<description>|<ModoNuevo>|<ModoModifica>|<HayError>|<loads>|<boxes>|<boxes
// checked>|<rss KB>".
#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/sqlite/text_collation.h"
#include "data/db_dll.h"
#include "maintenance/frm_brelkato.h"
#include "maintenance/utilvex.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "query/lib_cls_cons3.h"
#include "query/lib_frm_cons3.h"
#include "services/auditoria.h"
#include "services/gestion_errores.h"
#include "services/mascaras_consultas.h"
#include "support/estacion_remota.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>

using ventana_testing::enUnaLinea;

namespace {

void escribirLinea(const QString& linea) {
    std::cout << linea.toStdString() << std::endl;
}

void falla(const QString& texto) {
    escribirLinea(QStringLiteral("falla ") + enUnaLinea(texto));
}

long memoriaResidenteKb() {
    QFile estado(QStringLiteral("/proc/self/statm"));
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = estado.readAll().split(' ');
    return campos.size() > 1 ? campos.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Reads the table behind the window's back: whether a code names a row, and its description.
class Verificador {
public:
    void sqlite(const QString& ruta) { ruta_ = ruta; }
    void odbc(const QString& cadena) { odbc_ = cadena; }

    // The descriptions of the rows whose trimmed code is `codigo` (letter case ignored, as the
    // key's collation does); std::nullopt when the database could not be read.
    std::optional<QStringList> descripciones(const QString& codigo) {
        const QString literal = QString(codigo).replace(u'\'', QStringLiteral("''"));
        if (!ruta_.isEmpty()) {
            sqlite3* base = nullptr;
            std::optional<QStringList> filas;
            if (sqlite3_open_v2(ruta_.toUtf8().constData(), &base, SQLITE_OPEN_READONLY, nullptr) ==
                SQLITE_OK) {
                ado::sqlite::registerTextCollation(base);
                sqlite3_busy_timeout(base, 2000);
                const QString sql = QStringLiteral("SELECT COALESCE(descripcion, '') FROM BRELKATO WHERE "
                                                   "TRIM(codigo) = '%1' COLLATE BRK_CI_AS")
                                        .arg(literal);
                sqlite3_stmt* consulta = nullptr;
                if (sqlite3_prepare_v2(base, sql.toUtf8().constData(), -1, &consulta, nullptr) == SQLITE_OK) {
                    filas = QStringList();
                    int rc = SQLITE_ROW;
                    while ((rc = sqlite3_step(consulta)) == SQLITE_ROW)
                        filas->append(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(consulta, 0))));
                    if (rc != SQLITE_DONE)
                        filas.reset();
                }
                sqlite3_finalize(consulta);
            }
            sqlite3_close(base);
            return filas;
        }
        if (odbc_.isEmpty())
            return std::nullopt;
        ado::Connection conexion;
        std::optional<QStringList> filas;
        try {
            conexion.Open(odbc_);
            ado::Recordset registros = conexion.Execute(
                QStringLiteral("SELECT COALESCE(descripcion, '') FROM BRELKATO WHERE TRIM(codigo) = '%1'")
                    .arg(literal));
            filas = QStringList();
            for (; !registros.EOF_(); registros.MoveNext())
                filas->append(registros.Fields(0L).Value().toText());
        } catch (const platform::RuntimeError&) {
            filas.reset();
        }
        conexion.closeQuietly();
        return filas;
    }

private:
    QString ruta_;
    QString odbc_;
};

QString gEnCurso; // the window's command running now, empty between commands

std::mt19937_64& azar() {
    static std::mt19937_64 generador(1);
    return generador;
}

int alAzar(int desde, int hasta) {
    return std::uniform_int_distribution<int>(desde, hasta)(azar());
}

// The window's claims about the database, checked at the moment each box is shown.
class DialogosDelOperador final : public platform::OperatorDialogs {
public:
    int messageBox(const platform::MessageBoxRequest& pedido) override {
        ++cajas;
        const bool verificada = verificar(pedido.text);
        if (verificada)
            ++cajasVerificadas;
        escribirLinea(QStringLiteral("caja %1 ").arg(verificada ? 1 : 0) + enUnaLinea(pedido.text));
        if (enRafaga && !ventana->isVisible())
            falla(QStringLiteral("caja sin ventana que la muestre: ") + pedido.text);
        if (pedido.text.contains(QStringLiteral("Otra estacion de trabajo")))
            huboConflicto = true;
        static const int respuestas[][3] = {
            {platform::answer::OK, 0, 0},
            {platform::answer::OK, platform::answer::Cancel, 0},
            {platform::answer::Abort, platform::answer::Retry, platform::answer::Ignore},
            {platform::answer::Yes, platform::answer::No, platform::answer::Cancel},
            {platform::answer::Yes, platform::answer::No, 0},
            {platform::answer::Retry, platform::answer::Cancel, 0},
        };
        const int fila = std::clamp(static_cast<int>(pedido.buttons), 0, 5);
        int cuantas = 0;
        while (cuantas < 3 && respuestas[fila][cuantas] != 0)
            ++cuantas;
        int respuesta = respuestas[fila][alAzar(0, cuantas - 1)];
        // An operator gives up after a few tries of the same box: no endless Reintentar while a
        // lock is held or the server is away for the whole burst.
        repetidas_ = pedido.text == ultima_ ? repetidas_ + 1 : 0;
        ultima_ = pedido.text;
        if (repetidas_ >= 2 && (respuesta == platform::answer::Retry || respuesta == platform::answer::Yes))
            respuesta = respuestas[fila][cuantas - 1];
        // "No" to a lost connection closes the program at once (exit status 1): the driver takes
        // that end as the operator's, and the run's Control_Acceso row cannot get its exit time
        // without the connection.
        if (pedido.text.contains(QStringLiteral("Elija NO para cerrar la aplicacion")) &&
            respuesta == platform::answer::No)
            escribirLinea(QStringLiteral("cierra"));
        // The close box asks before an edit pending is lost: at the run's end the operator leaves.
        if (saliendo && pedido.text.startsWith(QStringLiteral("Sale sin grabar los cambios?")))
            respuesta = platform::answer::Yes;
        if (pedido.text.startsWith(QStringLiteral("Confirma la baja")))
            bajaConfirmada = respuesta == platform::answer::Yes;
        return respuesta;
    }
    std::optional<QString> inputBox(const platform::InputBoxRequest&) override { return std::nullopt; }
    std::optional<QString> openFileDialog(const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> saveFileDialog(const platform::FileDialogRequest&) override {
        return destinoPlanilla;
    }
    int showModal(QDialog& ventanaModal) override;

    bool verificar(const QString& texto);

    Verificador verificador;
    maintenance::FRMBrelkato* ventana = nullptr;
    QString destinoPlanilla;
    int cajas = 0;
    int cajasVerificadas = 0;
    bool huboConflicto = false;
    bool bajaConfirmada = false;
    int pendientes = 0; // actions posted and not handled yet
    bool enRafaga = false;
    bool saliendo = false; // the run's own close: the operator leaves, an edit pending or not

private:
    QString ultima_;
    int repetidas_ = 0;
};

DialogosDelOperador* gDialogos = nullptr;

// What a box says about the table, against the table: a code it says is there, or gone, and the
// data it says a row holds now. False when the box makes no such claim or the database could not
// be read (the server away).
bool DialogosDelOperador::verificar(const QString& texto) {
    static const QRegularExpression existe(QStringLiteral(
        "(?:Otra estacion de trabajo grabo el Codigo|El Codigo) (\\S+) (?:mientras|ya existe)"));
    static const QRegularExpression noExiste(
        QStringLiteral("(?:El registro (\\S+) ya no existe en la tabla|Otra estacion de trabajo borro el "
                       "registro del Codigo (\\S+) )"));
    static const QRegularExpression modificado(
        QStringLiteral(
            "Otra estacion de trabajo modifico el registro del Codigo (\\S+) desde que se mostro\\. Ahora "
            "contiene:(?:.*)descripcion: ([^\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The driver's texts that must never reach an operator: a row changed meanwhile is the
    // changed-elsewhere question, and a code with no row says so in the program's words.
    static const char* const ingles[] = {"Row cannot be located", "Either BOF or EOF"};
    for (const char* frase : ingles)
        if (texto.contains(QLatin1String(frase)))
            falla(QStringLiteral("caja con el texto del controlador, en la orden %1: ").arg(gEnCurso) +
                  texto);
    if (const auto m = modificado.match(texto); m.hasMatch()) {
        const auto filas = verificador.descripciones(m.captured(1));
        if (!filas)
            return false;
        if (!filas->contains(m.captured(2).trimmed()))
            falla(QStringLiteral("la caja dice que la fila contiene \"%1\" y la tabla tiene \"%2\": ")
                      .arg(m.captured(2), filas->join(u',')) +
                  texto);
        return true;
    }
    if (const auto m = existe.match(texto); m.hasMatch()) {
        const auto filas = verificador.descripciones(m.captured(1));
        if (!filas)
            return false;
        if (filas->isEmpty())
            falla(QStringLiteral("la caja dice que el codigo existe y no esta en la tabla: ") + texto);
        return true;
    }
    if (const auto m = noExiste.match(texto); m.hasMatch()) {
        const QString codigo = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        const auto filas = verificador.descripciones(codigo);
        if (!filas)
            return false;
        if (!filas->isEmpty())
            falla(QStringLiteral("la caja dice que el codigo no existe y esta en la tabla: ") + texto);
        return true;
    }
    return false;
}

// One thing the operator does, posted to run when the event queue reaches it (in whatever loop
// the program is running then, as a key from the keyboard would).
class Accion final : public QEvent {
public:
    explicit Accion(std::function<void()> hacer)
        : QEvent(static_cast<QEvent::Type>(QEvent::User + 26)), hacer_(std::move(hacer)) {}
    void operator()() const { hacer_(); }

private:
    std::function<void()> hacer_;
};

int gCargas = 0; // Enter pressed on the code: the row it names is loaded (or a new one begun)

class Receptor final : public QObject {
public:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            const int codigo = static_cast<QKeyEvent*>(evento)->key();
            if (codigo == Qt::Key_Return || codigo == Qt::Key_Enter)
                ++gCargas;
        }
        return QObject::eventFilter(objeto, evento);
    }
    bool event(QEvent* evento) override {
        if (evento->type() != static_cast<QEvent::Type>(QEvent::User + 26))
            return QObject::event(evento);
        --gDialogos->pendientes;
        (*static_cast<Accion*>(evento))();
        return true;
    }
};

Receptor* gReceptor = nullptr;

void publicar(std::function<void()> hacer) {
    ++gDialogos->pendientes;
    QCoreApplication::postEvent(gReceptor, new Accion(std::move(hacer)));
}

// Where the keyboard goes now: the focused widget, else the modal window, else the window.
QWidget* destinoDelTeclado(QWidget* ventana) {
    if (QWidget* foco = QApplication::focusWidget())
        return foco;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return ventana;
}

// A click reaches a widget only when no modal window other than its own is in front, as the
// window system delivers it.
bool alcanzable(QWidget* widget) {
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == widget->window();
}

void clic(QWidget* widget, QPoint punto = {}, bool doble = false) {
    if (!alcanzable(widget))
        return;
    if (punto.isNull())
        punto = widget->rect().center();
    // A press gives the focus to a widget that takes it on a click, as the window system's does.
    if (widget->focusPolicy() & Qt::ClickFocus)
        widget->setFocus(Qt::MouseFocusReason);
    if (doble)
        QTest::mouseDClick(widget, Qt::LeftButton, {}, punto);
    else
        QTest::mouseClick(widget, Qt::LeftButton, {}, punto);
}

void tecla(QWidget* ventana, Qt::Key codigo, Qt::KeyboardModifiers modificadores = {}) {
    publicar([=] { QTest::keyClick(destinoDelTeclado(ventana), codigo, modificadores); });
}

void texto(QWidget* ventana, const QString& cadena) {
    for (const QChar c : cadena)
        publicar([=] {
            // The key of a letter is its capital's code (Qt::Key_Ntilde for "ñ" too).
            QTest::sendKeyEvent(QTest::Click, destinoDelTeclado(ventana),
                                static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), {});
        });
}

const QStringList& codigosPosibles() {
    static const QStringList codigos{QStringLiteral("1"),   QStringLiteral("2"),    QStringLiteral("12"),
                                     QStringLiteral("13"),  QStringLiteral("14"),   QStringLiteral("15"),
                                     QStringLiteral("16"),  QStringLiteral("ab"),   QStringLiteral("AB"),
                                     QStringLiteral("x"),   QStringLiteral("ñ"),    QStringLiteral("Ñu"),
                                     QStringLiteral(" 3 "), QStringLiteral("9999"), QString(),
                                     QStringLiteral("07"),  QStringLiteral("7")};
    return codigos;
}

const QStringList& descripcionesPosibles() {
    static const QStringList descripciones{QStringLiteral("Auto"),
                                           QStringLiteral("Camión"),
                                           QStringLiteral("Ñandú rápido"),
                                           QStringLiteral("  con blancos "),
                                           QString(),
                                           QStringLiteral("O'Higgins"),
                                           QStringLiteral("Acoplado 4x4"),
                                           QStringLiteral("Pick-up"),
                                           QStringLiteral("Tractor de campaña"),
                                           QStringLiteral("Moto"),
                                           QStringLiteral("Cigüeñal"),
                                           QStringLiteral("%_'\"")};
    return descripciones;
}

// One random action of the operator in the window or in the list in front of it.
void accionAlAzar(maintenance::FRMBrelkato& ventana) {
    QWidget* w = &ventana;
    const int tirada = alAzar(0, 109);
    if (tirada >= 100) { // a whole record typed ahead: code, Enter, description, F2
        publicar([&ventana] { clic(ventana.txtFields[0]); });
        tecla(w, Qt::Key_Home);
        tecla(w, Qt::Key_End, Qt::ShiftModifier);
        texto(w, codigosPosibles().at(alAzar(0, static_cast<int>(codigosPosibles().size()) - 1)));
        tecla(w, Qt::Key_Return);
        publicar([&ventana] { clic(ventana.txtFields[1]); });
        tecla(w, Qt::Key_Home);
        tecla(w, Qt::Key_End, Qt::ShiftModifier);
        texto(w, descripcionesPosibles().at(alAzar(0, static_cast<int>(descripcionesPosibles().size()) - 1)));
        tecla(w, Qt::Key_F2);
    } else if (tirada < 18) { // a code typed over the field's text, then Enter
        publicar([&ventana] { clic(ventana.txtFields[0]); });
        tecla(w, Qt::Key_Home);
        tecla(w, Qt::Key_End, Qt::ShiftModifier);
        texto(w, codigosPosibles().at(alAzar(0, static_cast<int>(codigosPosibles().size()) - 1)));
        if (alAzar(0, 5) > 0)
            tecla(w, Qt::Key_Return);
    } else if (tirada < 32) { // a description
        publicar([&ventana] { clic(ventana.txtFields[1]); });
        tecla(w, Qt::Key_Home);
        tecla(w, Qt::Key_End, Qt::ShiftModifier);
        texto(w, descripcionesPosibles().at(alAzar(0, static_cast<int>(descripcionesPosibles().size()) - 1)));
    } else if (tirada < 44) { // F2, now and then bounced
        tecla(w, Qt::Key_F2);
        if (alAzar(0, 2) == 0)
            tecla(w, Qt::Key_F2);
    } else if (tirada < 48) {
        tecla(w, Qt::Key_F3);
    } else if (tirada < 54) { // the list of codes
        publicar([&ventana] { clic(ventana.txtFields[0]); });
        tecla(w, Qt::Key_F5);
    } else if (tirada < 59) {
        tecla(w, Qt::Key_F10);
    } else if (tirada < 64) {
        tecla(w, Qt::Key_Escape);
    } else if (tirada < 69) {
        tecla(w, Qt::Key_Return);
    } else if (tirada < 71) {
        tecla(w, Qt::Key_Tab);
    } else if (tirada < 72) {
        tecla(w, Qt::Key_F4);
    } else if (tirada < 75) {
        tecla(w, Qt::Key_F6);
    } else if (tirada < 80) { // a toolbar button (not Cerrar: the run closes the window at its end)
        const int cual = alAzar(0, 99);
        publicar([&ventana, cual] {
            QList<QToolButton*> botones;
            for (QToolButton* boton : ventana.UtilVex1->findChildren<QToolButton*>())
                if (boton->isVisible() && !boton->text().contains(QStringLiteral("Cerrar")))
                    botones.append(boton);
            if (!botones.isEmpty())
                clic(botones.at(cual % botones.size()));
        });
    } else { // the list's own keys and clicks, when a list is in front
        const int cual = alAzar(0, 9);
        const int fila = alAzar(0, 5);
        switch (cual) {
        case 0:
        case 1:
            tecla(w, Qt::Key_Down);
            break;
        case 2:
            tecla(w, Qt::Key_Up);
            break;
        case 3:
            tecla(w, Qt::Key_PageDown);
            break;
        case 4:
            texto(w, codigosPosibles().at(fila).trimmed());
            break;
        case 5:
        case 6:
            publicar([fila, doble = cual == 6] {
                auto* lista = qobject_cast<query::Lib_FrmCons3*>(QApplication::activeModalWidget());
                if (!lista)
                    return;
                QTableView* vista = lista->ListView1;
                const QModelIndex indice = vista->model()->index(fila, 0);
                if (indice.isValid())
                    clic(vista->viewport(), vista->visualRect(indice).center(), doble);
            });
            break;
        case 7:
            tecla(w, Qt::Key_Return);
            break;
        case 8:
            publicar([] {
                if (auto* lista = qobject_cast<query::Lib_FrmCons3*>(QApplication::activeModalWidget()))
                    clic(alAzar(0, 1) ? lista->CmdAceptar : lista->CmdCancelar);
            });
            break;
        default:
            tecla(w, Qt::Key_Escape);
            break;
        }
    }
}

// Lets the program run until the posted actions are all handled and nothing else is queued.
void hastaQueQuedeQuieto() {
    int quieto = 0;
    while (quieto < 3) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        if (gDialogos->pendientes > 0) {
            quieto = 0;
            continue;
        }
        ++quieto;
        QTest::qSleep(5);
    }
}

// A modal window (the list, the report's preview) runs while the operator's actions reach it; when
// they are used up, the impatient operator presses Escape, and at last the window is closed.
int DialogosDelOperador::showModal(QDialog& ventanaModal) {
    int intentos = 0;
    QTimer vigia;
    vigia.setInterval(100);
    QObject::connect(&vigia, &QTimer::timeout, &ventanaModal, [&] {
        if (pendientes > 0)
            return;
        if (++intentos <= 3)
            QTest::keyClick(destinoDelTeclado(&ventanaModal), Qt::Key_Escape);
        else
            ventanaModal.reject();
    });
    vigia.start();
    const int resultado = ventanaModal.exec();
    // The window system gives the activation back to the window under the closed one.
    if (QWidget* debajo = ventanaModal.parentWidget() ? ventanaModal.parentWidget()->window() : ventana)
        debajo->activateWindow();
    return resultado;
}

struct Campos {
    QString codigo;
    QString descripcion;
    bool nuevo = false;
    bool modifica = false;
    bool operator==(const Campos&) const = default;
};

Campos camposDe(const maintenance::FRMBrelkato& ventana) {
    return {ventana.txtFields[0]->text(), ventana.txtFields[1]->text(), ventana.ModoNuevo,
            ventana.ModoModifica};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A file grown past the limit of "llena" fails its write (ENOSPC's stand-in) instead of
    // ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication aplicacion(argc, argv);
    DialogosDelOperador dialogos;
    gDialogos = &dialogos;
    Receptor receptor;
    gReceptor = &receptor;
    platform::setDialogs(&dialogos);
    maintenance::FRMBrelkato::setConsultaTabla(&query::ConsultarTabla);
    std::unique_ptr<maintenance::FRMBrelkato> ventana;
    int profundidad = 0;
    QString& enCurso = gEnCurso;
    QString planilla;

    // Every command of the window passes here: a command entered while another one runs is a
    // fault, and what a finished command leaves behind is the window's claim about the table.
    const auto comando = [&](const QString& nombre) {
        if (nombre == QStringLiteral("CERRAR"))
            return; // the run's own close comes at its end
        if (profundidad > 0)
            falla(QStringLiteral("la orden %1 entro mientras corria %2").arg(nombre, enCurso));
        ++profundidad;
        const QString previa = enCurso;
        enCurso = nombre;
        const Campos antes = camposDe(*ventana);
        if (profundidad == 1) {
            dialogos.huboConflicto = false;
            dialogos.bajaConfirmada = false;
        }
        const int cajasAntes = dialogos.cajas;
        rlimit limiteAnterior{};
        const bool llena = nombre == QStringLiteral("PLANILLA") && planilla == QStringLiteral("llena");
        if (nombre == QStringLiteral("PLANILLA")) {
            dialogos.destinoPlanilla =
                planilla == QStringLiteral("solo-lectura")
                    ? QStringLiteral("/proc/Tipos de Vehiculos.xlsx")
                    : QDir::tempPath() +
                          QStringLiteral("/operador-%1.xlsx").arg(QCoreApplication::applicationPid());
            QFile::remove(dialogos.destinoPlanilla);
            if (llena) {
                getrlimit(RLIMIT_FSIZE, &limiteAnterior);
                rlimit limite = limiteAnterior;
                limite.rlim_cur = 1024;
                setrlimit(RLIMIT_FSIZE, &limite);
            }
        }
        if (nombre == QStringLiteral("CONSULTAR"))
            ++gCargas;
        if (nombre == QStringLiteral("PLANILLA"))
            escribirLinea(QStringLiteral("planilla ") + planilla);
        if (const auto error = platform::tryStep([&] { ventana->click(nombre); }))
            services::GestionErrores(*error, std::nullopt, QStringLiteral("click"));
        if (llena)
            setrlimit(RLIMIT_FSIZE, &limiteAnterior);
        --profundidad;
        enCurso = previa;
        if (profundidad > 0)
            return;
        const Campos despues = camposDe(*ventana);
        if (nombre == QStringLiteral("GRABAR") && !ventana->HayError && despues != antes)
            escribirLinea(QStringLiteral("grabo %1 ").arg(dialogos.huboConflicto ? 1 : 0) + antes.codigo +
                          u'|' + antes.descripcion);
        if (nombre == QStringLiteral("BORRAR") && dialogos.bajaConfirmada && !ventana->HayError)
            escribirLinea(QStringLiteral("borro ") + antes.codigo);
        if (nombre == QStringLiteral("PLANILLA") && planilla != QStringLiteral("buena") &&
            dialogos.cajas == cajasAntes)
            falla(QStringLiteral("la planilla a un destino %1 no dio ningun aviso").arg(planilla));
        if (nombre == QStringLiteral("PLANILLA") && planilla == QStringLiteral("buena") &&
            dialogos.cajas == cajasAntes) {
            QFile libro(dialogos.destinoPlanilla);
            if (!libro.open(QIODevice::ReadOnly) || !libro.read(2).startsWith("PK"))
                falla(QStringLiteral("la planilla no dio aviso y no quedo el libro ") +
                      dialogos.destinoPlanilla);
        }
    };

    std::string linea;
    while (std::getline(std::cin, linea)) {
        const QString entrada = QString::fromStdString(linea);
        const qsizetype blanco = entrada.indexOf(u' ');
        const QString orden = blanco < 0 ? entrada : entrada.left(blanco);
        const QString argumento = blanco < 0 ? QString() : entrada.mid(blanco + 1);
        if (orden == QStringLiteral("abrir") || orden == QStringLiteral("conectar")) {
            ventana_testing::abrirBaseRemota(orden, argumento);
            // What the program's start-up does for the list and the run's Control_Acceso row.
            const QString mascaras = platform::dataFile(QStringLiteral("consultas.dvn"));
            if (!QFile::exists(mascaras))
                services::CrearMascarasConsultas(mascaras);
            services::RegistrarIngreso(QString());
            ventana = std::make_unique<maintenance::FRMBrelkato>();
            dialogos.ventana = ventana.get();
            // The toolbar's commands pass through `comando`, which calls the window's click as
            // the window's own wiring does (a failure no step handled goes to the error dialog).
            if (!QObject::disconnect(ventana->UtilVex1, &maintenance::UtilVex::click, ventana.get(),
                                     nullptr)) {
                std::cerr << "the window's commands are no longer wired as this driver expects" << std::endl;
                return 3;
            }
            QObject::connect(ventana->UtilVex1, &maintenance::UtilVex::click, ventana.get(), comando);
            ventana->txtFields[0]->installEventFilter(&receptor);
            ventana->show();
            ventana->activateWindow();
            if (!QTest::qWaitForWindowActive(ventana.get()))
                std::cerr << "the window did not become active" << std::endl;
            ventana->Inicializa();
            ventana->txtFields[0]->setFocus(Qt::OtherFocusReason); // as the load handler leaves it
        } else if (orden == QStringLiteral("verificar")) {
            if (argumento.startsWith(QStringLiteral("sqlite ")))
                dialogos.verificador.sqlite(argumento.mid(7));
            else
                dialogos.verificador.odbc(argumento.mid(5));
        } else if (orden == QStringLiteral("semilla")) {
            azar().seed(argumento.toULongLong());
        } else if (orden == QStringLiteral("planilla")) {
            planilla = argumento;
        } else if (orden == QStringLiteral("rafaga") && ventana) {
            const int acciones = argumento.toInt();
            dialogos.enRafaga = true;
            for (int i = 0; i < acciones; ++i)
                accionAlAzar(*ventana);
            hastaQueQuedeQuieto();
            dialogos.enRafaga = false;
        } else if (orden == QStringLiteral("recorrido") && ventana) {
            // Each view of the window once (the list, the report's preview, the workbook), so
            // that what the window loads for them (fonts, the print system, the list's model) is
            // in its memory before the first figure is taken.
            planilla = QStringLiteral("buena");
            dialogos.enRafaga = true;
            for (const Qt::Key vista : {Qt::Key_F5, Qt::Key_F4, Qt::Key_F6}) {
                publicar([&ventana] { clic(ventana->txtFields[0]); });
                tecla(ventana.get(), vista);
                hastaQueQuedeQuieto();
            }
            dialogos.enRafaga = false;
        } else if (orden == QStringLiteral("salir")) {
            dialogos.saliendo = true;
            if (ventana && !ventana->close())
                falla(QStringLiteral("la ventana no se cerro al final de la corrida"));
            hastaQueQuedeQuieto();
            ventana.reset();
            escribirLinea(QStringLiteral("fin"));
            break;
        }
        QString estado = QStringLiteral("fin");
        if (ventana) {
            const auto marca = [](bool valor) { return valor ? QStringLiteral("1") : QStringLiteral("0"); };
            estado += u' ' + ventana->txtFields[0]->text() + u'|' + ventana->txtFields[1]->text() + u'|' +
                      marca(ventana->ModoNuevo) + u'|' + marca(ventana->ModoModifica) + u'|' +
                      marca(ventana->HayError) + u'|' + QString::number(gCargas) + u'|' +
                      QString::number(dialogos.cajas) + u'|' + QString::number(dialogos.cajasVerificadas) +
                      u'|' + QString::number(memoriaResidenteKb());
        }
        escribirLinea(estado);
    }
    platform::setDialogs(nullptr);
    return 0;
}
