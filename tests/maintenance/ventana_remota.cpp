// The vehicle-types window in a process of its own, driven line by line from its standard input,
// so that a test can run two of them on one database as two workstations would. Each command
// answers with one line on the standard output:
//   "ok <code field>|<description field>|<ModoNuevo>|<ModoModifica>|<HayError>|<boxes>|<last box>"
// with the flags as 0 or 1, the number of boxes shown so far and the last box's text with its line
// breaks written as "/". Commands:
//   abrir <file>        connects to the SQLite file and prepares an empty record
//   conectar <server> <database>
//                       the same on a server database, by the suite's login (a PostgreSQL
//                       server is written "postgresql+host,port")
//   codigo <text>       types the code and Enter
//   descripcion <text>  types the description
//   responder <n>       the answer code for the next message box
//   grabar              F2
//   borrar              the Borrar command (its confirmation answered from the queue)
//   preguntar           from now on a box with no answer queued is shown to the driving test:
//                       the program writes "caja <text>" and waits for the answer code on its
//                       standard input, as an operator reading the message would make it wait
//   transaccion <sql>   begins a transaction on the program's connection and runs the statement
//                       in it: the locks it takes stay held, as another workstation's would
//   confirmar           commits that transaction
//   salir               ends the program
#include "data/db_dll.h"
#include "maintenance/frm_brelkato.h"
#include "platform/operator_dialogs.h"
#include "platform/runtime_error.h"
#include "support/estacion_remota.h"
#include "support/teclado_ventana.h"

#include <QApplication>
#include <QTest>
#include <QTextStream>

#include <deque>
#include <iostream>
#include <memory>
#include <string>

using ventana_testing::enUnaLinea;
using ventana_testing::escribir;

namespace {

// Answers message boxes from the queue the driving test fills; an unexpected box gets its
// default button, as the scripted dialogs of the tests do.
class DialogosGuionados final : public platform::OperatorDialogs {
public:
    int messageBox(const platform::MessageBoxRequest& request) override {
        ++cajas;
        ultima = request.text;
        if (respuestas.empty() && preguntar) {
            std::cout << "caja " << enUnaLinea(request.text).toStdString() << std::endl;
            std::string respuesta;
            std::getline(std::cin, respuesta);
            return std::stoi(respuesta);
        }
        if (respuestas.empty())
            return request.defaultAnswer();
        const int respuesta = respuestas.front();
        respuestas.pop_front();
        return respuesta;
    }
    std::optional<QString> inputBox(const platform::InputBoxRequest&) override { return std::nullopt; }
    std::optional<QString> openFileDialog(const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
    int showModal(QDialog&) override { return 0; }

    std::deque<int> respuestas;
    bool preguntar = false;
    int cajas = 0;
    QString ultima;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    DialogosGuionados dialogos;
    platform::setDialogs(&dialogos);
    std::unique_ptr<maintenance::FRMBrelkato> ventana;

    std::string linea;
    while (std::getline(std::cin, linea)) {
        const QString entrada = QString::fromStdString(linea);
        const qsizetype blanco = entrada.indexOf(u' ');
        const QString orden = blanco < 0 ? entrada : entrada.left(blanco);
        const QString argumento = blanco < 0 ? QString() : entrada.mid(blanco + 1);
        if (orden == QStringLiteral("salir"))
            break;
        if (orden == QStringLiteral("abrir") || orden == QStringLiteral("conectar")) {
            ventana_testing::abrirBaseRemota(orden, argumento);
            ventana = std::make_unique<maintenance::FRMBrelkato>();
            ventana->show();
            ventana->activateWindow();
            if (!QTest::qWaitForWindowActive(ventana.get()))
                std::cerr << "the window did not become active" << std::endl;
            ventana->Inicializa();
        } else if (orden == QStringLiteral("codigo")) {
            escribir(ventana->txtFields[0], argumento);
            QTest::keyClick(ventana->txtFields[0], Qt::Key_Return);
        } else if (orden == QStringLiteral("descripcion")) {
            escribir(ventana->txtFields[1], argumento);
        } else if (orden == QStringLiteral("responder")) {
            dialogos.respuestas.push_back(argumento.toInt());
        } else if (orden == QStringLiteral("grabar")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        } else if (orden == QStringLiteral("borrar")) {
            ventana->click(QStringLiteral("BORRAR"));
        } else if (orden == QStringLiteral("espera-bloqueo")) {
            // Seconds a locked row is waited for before the lock's message.
            data::gDB().gCnn.setCommandTimeout(argumento.toInt());
        } else if (orden == QStringLiteral("preguntar")) {
            dialogos.preguntar = true;
        } else if (orden == QStringLiteral("transaccion") || orden == QStringLiteral("confirmar")) {
            try {
                ado::Connection& cnn = data::gDB().gCnn;
                if (orden == QStringLiteral("transaccion")) {
                    cnn.BeginTrans();
                    cnn.Execute(argumento);
                } else {
                    cnn.CommitTrans();
                }
            } catch (const platform::RuntimeError& error) {
                std::cerr << orden.toStdString() << ": " << error.Description.toStdString() << std::endl;
            }
        }
        const QString ultima = enUnaLinea(dialogos.ultima);
        const auto marca = [](bool valor) { return valor ? QStringLiteral("1") : QStringLiteral("0"); };
        QString estado = QStringLiteral("ok");
        if (ventana)
            estado += u' ' + ventana->txtFields[0]->text() + u'|' + ventana->txtFields[1]->text() + u'|' +
                      marca(ventana->ModoNuevo) + u'|' + marca(ventana->ModoModifica) + u'|' +
                      marca(ventana->HayError) + u'|' + QString::number(dialogos.cajas) + u'|' + ultima;
        std::cout << estado.toStdString() << std::endl;
    }
    ventana.reset();
    data::gDB().gCnn.closeQuietly();
    platform::setDialogs(nullptr);
    return 0;
}
