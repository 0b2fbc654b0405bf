#include "frm_brelkato.h"

#include "utilvex.h"

#include "commonlib/campos_ventana.h"
#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"
#include "report/comandos_reporte.h"
#include "services/auditoria.h"
#include "services/gestion_errores.h"
#include "services/servicios.h"
#include "startup/estilo.h"
#include "startup/inicio_sesion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace maintenance {

using data::gDB;
using platform::TextBox;
using platform::trimBlanks;

namespace {

const commonlib::CamposVentana& campos() {
    static const commonlib::CamposVentana camposVentana;
    return camposVentana;
}

FRMBrelkato::ConsultaTabla& consultaTabla() {
    static FRMBrelkato::ConsultaTabla consulta;
    return consulta;
}

const QColor kColorFoco(0, 255, 255);      // 16776960 in the platform's blue-green-red order
const QColor kColorSinFoco(255, 255, 255); // 16777215

// Twips (1/1440 inch) to pixels on the primary screen.
int px(int twips) {
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const double dpi = pantalla ? pantalla->logicalDotsPerInchX() : 96.0;
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

// The skin's style sheet paints the fields' background over the palette; a field's own style sheet
// comes before the window's, so the colour is set in both and shows with any skin.
void colorDeFondo(QWidget* campo, const QColor& color) {
    QPalette colores = campo->palette();
    colores.setColor(QPalette::Base, color);
    campo->setPalette(colores);
    campo->setStyleSheet(QStringLiteral("background-color: %1;").arg(color.name()));
}

// Pasted and dropped text goes through the filter that typed keys go through; the cursor stays
// after the same characters.
void FiltrarPegado(TextBox& campo) {
    const QString texto = campo.text();
    const QString filtrado = campos().FiltrarTexto(campo, texto);
    if (filtrado == texto)
        return;
    const int cursor =
        static_cast<int>(campos().FiltrarTexto(campo, texto.left(campo.cursorPosition())).size());
    campo.setText(filtrado);
    campo.setCursorPosition(cursor);
}

// A failure that no step of a command handled reaches the suite's error dialog: out of an event
// handler it would end the program, without the exit time of its access row.
void sinEscapar(const std::function<void()>& comando) {
    if (const auto error = platform::tryStep(comando))
        services::GestionErrores(*error, std::nullopt, QStringLiteral("click"));
}

} // namespace

void FRMBrelkato::setConsultaTabla(ConsultaTabla consulta) {
    consultaTabla() = std::move(consulta);
}

FRMBrelkato::FRMBrelkato(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FRMBrelkato"));
    setWindowTitle(QStringLiteral("Tipos de Vehiculos"));
    UtilVex1 = new UtilVex(this);
    UtilVex1->setObjectName(QStringLiteral("UtilVex1"));
    // The bar keeps its place and size; buttons wider than the design's widen it and the window.
    const int anchoBarra = std::max(px(6975), UtilVex1->sizeHint().width() + px(120));
    UtilVex1->setGeometry(px(-120), 0, anchoBarra, px(975));
    setFixedSize(std::max(px(6630), anchoBarra - px(120)), px(2040));

    FrmDatos = new QFrame(this);
    FrmDatos->setObjectName(QStringLiteral("FrmDatos"));
    FrmDatos->setFrameShape(QFrame::Box);
    FrmDatos->setGeometry(px(15), px(960), width() - px(15), px(1050));

    lblLabels6 = new QLabel(QStringLiteral("Código:"), FrmDatos);
    lblLabels6->setObjectName(QStringLiteral("lblLabels6"));
    lblLabels6->move(px(240), px(240));
    lblLabels8 = new QLabel(QStringLiteral("Descripcion:"), FrmDatos);
    lblLabels8->setObjectName(QStringLiteral("lblLabels8"));
    lblLabels8->move(px(240), px(555));

    struct Campo {
        int left, top, width, height, maximo;
        const char* columna;
        const char* tag;
    };
    const Campo definicion[] = {{1440, 240, 1215, 285, 4, "codigo", "brelkato"},
                                {1440, 555, 5055, 285, 50, "descripcion", ""}};
    for (int i = 0; i < 2; ++i) {
        auto* campo = new TextBox(FrmDatos);
        campo->setObjectName(QStringLiteral("txtFields%1").arg(i));
        campo->setGeometry(px(definicion[i].left), px(definicion[i].top), px(definicion[i].width),
                           px(definicion[i].height));
        campo->setMaxLength(definicion[i].maximo);
        campo->setDataField(QString::fromLatin1(definicion[i].columna));
        campo->setTag(QString::fromLatin1(definicion[i].tag));
        campo->setIndex(i);
        campo->setContextMenuPolicy(Qt::NoContextMenu);
        campo->installEventFilter(this);
        connect(campo, &QLineEdit::textEdited, this, [campo] { FiltrarPegado(*campo); });
        txtFields << campo;
    }
    setTabOrder(txtFields[0], txtFields[1]);
    lblLabels6->setBuddy(txtFields[0]);
    lblLabels8->setBuddy(txtFields[1]);

    connect(UtilVex1, &UtilVex::click, this,
            [this](const QString& BTag) { sinEscapar([&] { click(BTag); }); });
}

FRMBrelkato::~FRMBrelkato() {
    Registros.closeQuietly();
}

void FRMBrelkato::Cargar() {
    startup::DecorarVentana(*this);
    QString cadena;
    startup::IniciarSesion(QString(), cadena, 3);
    startup::AplicarEstilo(*this);
    commonlib::utilidades().ConfigurarVentana(*this, false);
    startup::DecorarVentana(*this);
    commonlib::utilidades().IndicadorEspera(false);
    Inicializa();
    SeleccionarCodigo();
}

void FRMBrelkato::Inicializa() {
    ModoNuevo = false;
    ModoBorrar = false;
    ModoModifica = false;
    TablaActiva = QStringLiteral("BRELKATO");
    AbrirRecordset(TablaActiva);
    campos().LimpiarCampos(*this);
    campos().PrepararCampos(txtFields, TablaActiva, gDB().gConnString);
    InicializaDetalle();
    RecordarMostrado(QString(), std::nullopt);
    const int i = campos().IndiceCampo(QStringLiteral("codigo"), txtFields);
    if (i >= 0)
        ProponerCodigo(*txtFields[i]);
    DetalleOn(false);
}

void FRMBrelkato::ProponerCodigo(TextBox& campo) {
    // The proposal fits both the column and the field, so it is never cut, and no row holds it.
    int ancho = campo.maxLength();
    platform::runIgnoringErrors({[&] {
        if (Registros.State() != ado::adStateOpen)
            return;
        const long definido = Registros.Fields(campo.dataField()).DefinedSize();
        if (definido > 0)
            ancho = std::min(ancho, static_cast<int>(definido));
    }});
    // A search that fails (the table out of reach) goes to the suite's error dialog; the operator
    // then types the code, as when no code is free.
    std::optional<long long> libre;
    bool buscada = false;
    platform::runTrapped(std::vector<platform::Step>{[&] {
                             libre =
                                 gDB().BuscaCodigoLibre(QStringLiteral("brelkato"), campo.dataField(), ancho);
                             buscada = true;
                         }},
                         services::TrampaGestionErrores(QStringLiteral("Inicializa")));
    campo.setText(libre ? QString::number(*libre) : QString());
    if (buscada && !libre)
        platform::MsgBox(QStringLiteral("No quedan codigos numericos libres de hasta ") +
                             QString::number(ancho) + QStringLiteral(" digitos en la tabla ") + TablaActiva +
                             QStringLiteral(": no se propone ningun codigo.") + QStringLiteral("\r\n\r\n") +
                             QStringLiteral("Informe el codigo del nuevo registro."),
                         platform::Buttons::OK, platform::Icon::Information,
                         QStringLiteral("Aviso al operador..."));
}

void FRMBrelkato::AbrirRecordset(const QString& tabla) {
    QString sentencia = QStringLiteral("SELECT * FROM ") + tabla;
    platform::runTrapped(std::vector<platform::Step>{[&] {
                             gDB().AbrirRecordset(sentencia, Registros, &gDB().gCnn, ado::adOpenDynamic,
                                                  ado::adLockOptimistic, ado::adCmdUnspecified, true);
                         }},
                         [](const platform::RuntimeError& error) {
                             return commonlib::utilidades().DialogoError(error,
                                                                         QStringLiteral("AbrirRecordset"));
                         });
}

void FRMBrelkato::CampoValida(int index, TextBox*) {
    HayError = false;
    TextBox* campo = txtFields.value(index);
    if (!campo)
        return;
    QString mensaje;
    const auto comprobar = platform::tryStep([&] {
        const QString valor = trimBlanks(campo->text());
        const QString columna = campo->dataField();
        if (platform::equalsNoCase(columna, QStringLiteral("Codigo"))) {
            if (valor.isEmpty()) {
                mensaje = QStringLiteral(" Debe informar el Codigo!");
                HayError = true;
                return;
            }
            std::optional<bool> encontrado = gDB().ExisteEnTablaRespondida(
                TablaActiva, valor, columna, &Registros, platform::Value::fromInteger(8), QString(), true);
            const QString sinRespuesta = QStringLiteral(" No se pudo verificar el Codigo ") + valor +
                                         QStringLiteral(" en la base de datos: no se cambio nada.");
            if (!encontrado) {
                // The database did not answer (the operator stopped or skipped the failed lookup):
                // that is no "not found", and the window stays as it was.
                mensaje = sinRespuesta;
                HayError = true;
                return;
            }
            // Other programs may have stored one code in two forms ("  ab" and "ab  "): the row
            // shown is the one a save or a delete acts on.
            if (*encontrado) {
                mensaje = sinRespuesta;
                HayError = true;
                *encontrado = posicionarEnCodigo(valor);
                mensaje.clear();
                HayError = false;
            }
            if (*encontrado && Grabando && !EsLoMostrado(valor)) {
                // A row the operator has not seen holds this code now: it is shown, never
                // overwritten, and what was typed is named in the message so nothing is lost
                // silently.
                const QString tipeado = DatosTipeados();
                mensaje =
                    (platform::equalsNoCase(valor, codigoMostrado_)
                         ? QStringLiteral(" Otra estacion de trabajo grabo el Codigo ") + valor +
                               QStringLiteral(" mientras usted cargaba este registro nuevo.")
                         : QStringLiteral(" El Codigo ") + valor +
                               QStringLiteral(" ya existe en la tabla.")) +
                    QStringLiteral("\r\n\r\nSe muestra el registro grabado; sus datos no se grabaron:") +
                    tipeado;
                HayError = true;
                ModoNuevo = false;
                ModoModifica = true;
                CargarRegistro();
                RecordarMostrado(valor, FilaActual());
                DetalleOn(true);
                return;
            }
            if (*encontrado) {
                ModoNuevo = false;
                ModoModifica = true;
                if (!Grabando) {
                    CargarRegistro();
                    RecordarMostrado(valor, FilaActual());
                }
            } else {
                if (!Grabando) {
                    InicializaDetalle();
                    RecordarMostrado(valor, std::nullopt);
                }
                ModoNuevo = true;
                ModoModifica = false;
            }
            DetalleOn(true);
        } else if (platform::equalsNoCase(columna, QStringLiteral("Descripcion")) && valor.isEmpty()) {
            mensaje = QStringLiteral(" Debe informar la Descripciónl! ");
            HayError = true;
        }
    });
    if (!HayError && !comprobar)
        return;
    platform::MsgBox(mensaje, platform::Buttons::OK, platform::Icon::Information,
                     QStringLiteral("Aviso al operador..."));
    campo->setFocus(Qt::OtherFocusReason);
}

void FRMBrelkato::RecordarMostrado(const QString& codigo, std::optional<Fila> fila) {
    codigoMostrado_ = codigo;
    filaMostrada_ = std::move(fila);
}

bool FRMBrelkato::EsLoMostrado(const QString& codigo) const {
    return filaMostrada_.has_value() && platform::equalsNoCase(codigo, codigoMostrado_);
}

FRMBrelkato::Fila FRMBrelkato::FilaActual() const {
    Fila fila;
    const ado::Fields columnas = Registros.Fields();
    for (long i = 0; i < columnas.Count(); ++i) {
        const ado::Field columna = columnas.Item(i);
        fila.emplace_back(columna.Name(), columna.Value());
    }
    return fila;
}

QString FRMBrelkato::DatosTipeados() const {
    QString texto;
    for (const TextBox* campo : txtFields) {
        if (campo->index() == 0)
            continue;
        texto += QStringLiteral("\r\n") + campo->dataField() + QStringLiteral(": ") + campo->text();
    }
    return texto;
}

bool FRMBrelkato::ConfirmarSobrescribir(const Fila& actual) {
    QString ahora;
    for (const auto& [columna, valor] : actual) {
        if (!platform::equalsNoCase(columna, txtFields[0]->dataField()))
            ahora += QStringLiteral("\r\n") + columna + QStringLiteral(": ") +
                     commonlib::utilidades().ValorNoNulo(valor).toText();
    }
    return platform::MsgBox(QStringLiteral("Otra estacion de trabajo modifico el registro del Codigo ") +
                                trimBlanks(txtFields[0]->text()) +
                                QStringLiteral(" desde que se mostro. Ahora contiene:") + ahora +
                                QStringLiteral("\r\n\r\nReemplaza esos datos con los de esta pantalla?"),
                            platform::Buttons::YesNo, platform::Icon::Exclamation,
                            QStringLiteral("Atención!"), 2) == platform::answer::Yes;
}

bool FRMBrelkato::ConfirmarRegrabar() {
    return platform::MsgBox(QStringLiteral("Otra estacion de trabajo borro el registro del Codigo ") +
                                trimBlanks(txtFields[0]->text()) +
                                QStringLiteral(" desde que se mostro. Lo graba de nuevo con los datos de "
                                               "esta pantalla?"),
                            platform::Buttons::YesNo, platform::Icon::Exclamation,
                            QStringLiteral("Atención!"), 2) == platform::answer::Yes;
}

void FRMBrelkato::AvisarNadaQueBorrar(const QString& codigo) {
    platform::MsgBox(
        filaMostrada_ ? QStringLiteral("Otra estacion de trabajo ya borro el registro del Codigo ") + codigo +
                            QStringLiteral(": no hay nada que borrar.")
                      : QStringLiteral("El Codigo ") + codigo +
                            QStringLiteral(" no esta grabado en la tabla: no hay nada que borrar."),
        platform::Buttons::OK, platform::Icon::Information, QStringLiteral("Aviso al operador..."));
}

void FRMBrelkato::DetalleOn(bool Off) {
    for (TextBox* campo : txtFields)
        campo->setEnabled(Off);
    UtilVex1->setNuevoEnabled(!Off);
    UtilVex1->setCancelarEnabled(Off);
    UtilVex1->setBorrarEnabled(Off);
    UtilVex1->setGrabarEnabled(Off);
    UtilVex1->setCerrarEnabled(!Off);
    if (!Off)
        txtFields[0]->setEnabled(true);
}

void FRMBrelkato::InicializaDetalle() {
    campos().LimpiarCampos(*this, 1);
}

void FRMBrelkato::CargarRegistro() {
    platform::runIgnoringErrors({
        [&] { ModoModifica = true; },
        [&] {
            campos().CargarCampos(txtFields, [&](const QString& columna) -> std::optional<platform::Value> {
                return Registros.Fields(columna).Value();
            });
        },
    });
}

void FRMBrelkato::SeleccionarCodigo() {
    TextBox* codigo = txtFields[0];
    codigo->setFocus(Qt::OtherFocusReason);
    codigo->setSelection(0, static_cast<int>(codigo->text().size()));
}

bool FRMBrelkato::eventFilter(QObject* watched, QEvent* event) {
    const int index = static_cast<int>(txtFields.indexOf(static_cast<TextBox*>(watched)));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    TextBox* campo = txtFields[index];
    switch (event->type()) {
    case QEvent::FocusIn:
        IndiceActual = static_cast<std::int16_t>(index);
        UtilVex1->setConsultaEnabled(!trimBlanks(campo->tag()).isEmpty());
        colorDeFondo(campo, kColorFoco);
        break;
    case QEvent::FocusOut:
        colorDeFondo(campo, kColorSinFoco);
        break;
    case QEvent::MouseButtonPress:
        IndiceActual = static_cast<std::int16_t>(index);
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            Consultar();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const int codigo = platform::keyCodeOf(*tecla);
        // The window sees every key first: the toolbar turns function keys and Escape into commands.
        UtilVex1->KeyAnalisis(static_cast<std::int16_t>(codigo));
        if (descargada_)
            return true;
        // A command that moved the focus to another field (a save or a new record returns to the
        // code) has handled the key: the field it left does not handle it as its own afterwards.
        if (const QWidget* foco = QApplication::focusWidget();
            foco != campo && std::find(txtFields.cbegin(), txtFields.cend(), foco) != txtFields.cend())
            return true;
        TeclaCampo(index, codigo);
        // Escape and the function keys are the toolbar's: the field does not pass them on to
        // the window, which would analyse them a second time.
        if (codigo == platform::keycode::Escape ||
            (codigo >= platform::keycode::F1 && codigo < platform::keycode::F1 + 24))
            return true;
        // Key press: every character but Escape goes through the library's filter.
        if (tecla->text().size() == 1 && codigo != platform::keycode::Escape) {
            int caracter = tecla->text().at(0).unicode();
            const int original = caracter;
            campos().FiltrarTecla(*campo, caracter);
            if (caracter == 0)
                return true;
            if (caracter != original) {
                campo->insert(QString(QChar(caracter)));
                return true;
            }
        }
        return codigo == platform::keycode::Return;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FRMBrelkato::TeclaCampo(int index, int tecla) {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    if (campos().EsTeclaAvance(tecla)) {
        CampoValida(index, txtFields[index]);
        // From this field itself: right after the query window closes, a desktop has not yet
        // given this window back the focus, so there is no focused field to start from.
        if (!HayError)
            campos().AvanzarFocoDesde(*txtFields[index]);
    }
    UtilVex1->setConsultaEnabled(!trimBlanks(txtFields[index]->tag()).isEmpty());
}

void FRMBrelkato::keyPressEvent(QKeyEvent* event) {
    UtilVex1->KeyAnalisis(static_cast<std::int16_t>(platform::keyCodeOf(*event)));
}

void FRMBrelkato::Consultar() {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    TextBox* campo = txtFields.value(IndiceActual);
    if (!campo || trimBlanks(campo->tag()).isEmpty())
        return;
    const QString tabla = trimBlanks(campo->tag());
    const QString campoDevuelto =
        platform::equalsNoCase(tabla, QStringLiteral("brelkato")) ? QStringLiteral("codigo") : QString();
    std::optional<QString> valor;
    if (consultaTabla())
        valor = consultaTabla()(tabla, campoDevuelto);
    if (!valor) {
        platform::MsgBox(QStringLiteral("La consulta de ") + tabla + QStringLiteral(" no esta disponible."),
                         platform::Buttons::OK, platform::Icon::Information,
                         QStringLiteral("Aviso al operador..."));
        return;
    }
    campo->setText(trimBlanks(*valor));
    TeclaCampo(IndiceActual, platform::keycode::Return);
}

void FRMBrelkato::click(const QString& BTag) {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    const QString comando = BTag.toUpper();
    if (comando == QStringLiteral("NUEVO")) {
        Inicializa();
        ModoNuevo = true;
        ModoBorrar = false;
        ModoModifica = false;
        SeleccionarCodigo();
    } else if (comando == QStringLiteral("BORRAR")) {
        if (platform::MsgBox(QStringLiteral("Confirma la baja de este registro?"), platform::Buttons::YesNo,
                             platform::Icon::Exclamation, QStringLiteral("Atención!"),
                             2) != platform::answer::Yes)
            return;
        ModoNuevo = false;
        ModoBorrar = true;
        ModoModifica = false;
        ActualizarTabla();
        if (!HayError) {
            Inicializa();
            SeleccionarCodigo();
        }
    } else if (comando == QStringLiteral("GRABAR")) {
        Grabando = true;
        if (Datosvalidos()) {
            ActualizarTabla();
            if (!HayError) {
                Inicializa();
                SeleccionarCodigo();
            }
        }
        Grabando = false;
    } else if (comando == QStringLiteral("CANCELAR")) {
        Inicializa();
        SeleccionarCodigo();
        Grabando = false;
    } else if (comando == QStringLiteral("CONSULTAR")) {
        Consultar();
    } else if (comando == QStringLiteral("REPORTE")) {
        reportes::Reporte(this);
    } else if (comando == QStringLiteral("PLANILLA")) {
        reportes::Planilla(this);
    } else if (comando == QStringLiteral("CERRAR")) {
        Descargar();
    }
}

bool FRMBrelkato::Datosvalidos() {
    HayError = false;
    for (int i = 0; i < txtFields.size() && !HayError; ++i)
        CampoValida(i, txtFields[i]);
    return !HayError;
}

bool FRMBrelkato::posicionarEnCodigo(const QString& codigo) {
    // The one rule for which row a code names, for the lookup, the save and the delete: first the
    // code as this window stores it (right-justified in the column's width, which the primary
    // key's index finds at once), then with blanks ignored, as the code lookup matches it, for rows
    // other programs stored otherwise (the most leading blanks first).
    const long ancho =
        Registros.State() == ado::adStateOpen ? Registros.Fields(QStringLiteral("codigo")).DefinedSize() : 4;
    const QString buscado = trimBlanks(codigo);
    const QString formas[] = {QStringLiteral("codigo = '") +
                                  platform::doubleApostrophes(commonlib::utilidades().AjustarDerecha(
                                      buscado, static_cast<int>(ancho))) +
                                  u'\'',
                              QStringLiteral("LTRIM(RTRIM(codigo)) = '") +
                                  platform::doubleApostrophes(buscado) + QStringLiteral("' ORDER BY codigo")};
    for (const QString& condicion : formas) {
        Registros.closeQuietly();
        Registros.Open(QStringLiteral("SELECT * FROM ") + TablaActiva + QStringLiteral(" WHERE ") + condicion,
                       gDB().gCnn, ado::adOpenDynamic, ado::adLockOptimistic);
        if (!Registros.BOF())
            return true;
    }
    return false;
}

void FRMBrelkato::ActualizarTabla() {
    bool Agregando = false;
    bool escrito = false;
    QString Campo;
    std::vector<platform::FinalStep> pasos{
        [&] {
            AbrirRecordset(TablaActiva);
            return true;
        },
        [&] {
            const QString codigo = trimBlanks(txtFields[0]->text());
            if (!ModoNuevo && !posicionarEnCodigo(codigo)) {
                if (!ModoModifica) {
                    // Nothing to delete: the operator is told so once, and the window goes on.
                    AvisarNadaQueBorrar(codigo);
                    Registros.closeQuietly();
                    return false;
                }
                // Deleted elsewhere between the check and the write: written again only on a Sí.
                ModoNuevo = true;
                ModoModifica = false;
            }
            if (ModoNuevo) {
                if (EsLoMostrado(codigo) && !ConfirmarRegrabar()) {
                    HayError = true;
                    Registros.closeQuietly();
                    return false;
                }
                Agregando = true;
                Registros.AddNew();
                return true;
            }
            if (ModoModifica) {
                // The row as it is now against the row the operator was shown: a change made
                // elsewhere meanwhile is overwritten only when the operator says so. The row just
                // read is what the recordset's own check then compares at the update.
                const Fila actual = FilaActual();
                if (filaMostrada_ && actual != *filaMostrada_) {
                    if (!ConfirmarSobrescribir(actual)) {
                        HayError = true;
                        Registros.closeQuietly();
                        return false;
                    }
                    filaMostrada_ = actual;
                }
                return true;
            }
            Registros.Delete();
            Registros.closeQuietly();
            escrito = true;
            Inicializa();
            return false;
        },
    };
    const auto asignar = [&](TextBox* campo) {
        Campo = campo->dataField();
        AsignarCampo(Registros, Campo, campo->text());
    };
    for (TextBox* campo : txtFields) {
        pasos.emplace_back([&, campo] {
            asignar(campo);
            return true;
        });
    }
    // The row changed or was deleted since it was read (while the operator read an error about a
    // lock, say): the same write can never succeed, so this is the change made elsewhere, and the
    // operator decides as for one. On a Sí the write is made again over the row as it is now.
    const auto rehacerSobreLaFilaDeAhora = [&]() -> std::optional<int> {
        std::optional<int> respuesta;
        platform::runIgnoringErrors({[&] { Registros.CancelUpdate(); }});
        const auto fallo = platform::tryStep([&] {
            const QString codigo = trimBlanks(txtFields[0]->text());
            if (posicionarEnCodigo(codigo)) {
                const Fila actual = FilaActual();
                if (filaMostrada_ && actual != *filaMostrada_ && !ConfirmarSobrescribir(actual)) {
                    respuesta = platform::AnswerAbort;
                    return;
                }
                filaMostrada_ = actual;
            } else {
                if (!ConfirmarRegrabar()) {
                    respuesta = platform::AnswerAbort;
                    return;
                }
                ModoNuevo = true;
                ModoModifica = false;
                Registros.AddNew();
            }
            for (TextBox* campo : txtFields)
                asignar(campo);
            respuesta = platform::AnswerRetry;
        });
        if (fallo)
            return std::nullopt;
        return respuesta;
    };
    pasos.emplace_back([&] {
        if (ModoNuevo || ModoModifica) {
            Agregando = true;
            Registros.Update();
            Agregando = false;
            escrito = true;
            Registros.Close();
        }
        return true;
    });
    platform::runTrapped(pasos, [&](const platform::RuntimeError& error) -> int {
        commonlib::utilidades().IndicadorEspera(false);
        HayError = true;
        if (error.Number == ado::errors::RowChanged && ModoModifica) {
            if (const auto respuesta = rehacerSobreLaFilaDeAhora()) {
                if (*respuesta != platform::AnswerRetry)
                    Registros.closeQuietly();
                return *respuesta;
            }
        }
        const int respuesta = services::ErrorActualizarDatos(error, Campo);
        // The pending row is kept for Reintentar, which sends it again with the operator's values;
        // any other answer drops it (the fields keep what was typed).
        if (Agregando && respuesta != platform::AnswerRetry)
            platform::runIgnoringErrors({[&] { Registros.CancelUpdate(); }});
        return respuesta;
    });
    // A write that went through after Reintentar is a save like any other: the command goes on to
    // the next record.
    if (escrito)
        HayError = false;
}

void FRMBrelkato::closeEvent(QCloseEvent* event) {
    Descargar();
    event->accept();
}

void FRMBrelkato::Descargar() {
    if (descargada_)
        return;
    descargada_ = true;
    platform::runIgnoringErrors({
        [] { commonlib::Utilidades().IndicadorEspera(false); },
        [&] { Registros.closeQuietly(); },
        [&] { LiberarObjetos(); },
        [&] { hide(); },
        [] { QCoreApplication::quit(); },
    });
}

void FRMBrelkato::LiberarObjetos() {
    platform::runIgnoringErrors({
        [] { services::RegistrarEgreso(); },
        [] { gDB().glrcs.closeQuietly(); },
        [] { gDB().gCnn.closeQuietly(); },
        [] { data::gDBEstadisticas().gCnn.closeQuietly(); },
    });
}

void AsignarCampo(ado::Recordset& Registros, QString& Campo, const QString& Valor) {
    Campo.remove(u'[').remove(u']');
    ado::Field campo = Registros.Fields(Campo);
    const platform::Value tipo = platform::Value::fromLong(campo.Type());
    const data::DB_Dll& db = gDB();
    if (db.ADOText(tipo)) {
        const long ancho = campo.DefinedSize();
        // Blanks typed around a short code do not become part of the key: "88 " is stored "  88".
        const QString texto =
            ancho > 29 ? trimBlanks(Valor)
                       : commonlib::utilidades().AjustarDerecha(trimBlanks(Valor), static_cast<int>(ancho));
        campo.setValue(trimBlanks(texto).isEmpty() ? platform::Value::null() : platform::Value(texto));
    } else if (db.ADONumeric(tipo)) {
        campo.setValue(db.SQLValue(platform::Value(Valor), QStringLiteral("@")));
    } else if (db.ADOBoolean(tipo)) {
        QString texto = Valor;
        campo.setValue(platform::Value::fromBoolean(
            services::TextoABooleano(texto, platform::Value::fromBoolean(true))));
    } else if (db.ADOCurrency(tipo)) {
        campo.setValue(db.SQLValue(platform::Value::fromCurrency(commonlib::utilidades().TextoANumero(Valor)),
                                   QStringLiteral("@")));
    } else if (db.adodate(tipo)) {
        const auto fecha = platform::tryStep(
            [&] { campo.setValue(platform::Value::fromDate(platform::Value(Valor).toDate())); });
        if (fecha)
            campo.setValue(platform::Value::null());
    } else {
        campo.setValue(platform::Value(Valor));
    }
}

} // namespace maintenance
