/*
 * Sign-in dialog that lists the workstation's registered connections and hands back the user,
 * password, database, server and platform typed or chosen. construir builds the controls and wires
 * them; the constructor then fills the list from the connection file and puts hint texts into
 * empty boxes. A static unique_ptr holds one shared dialog: frmAccesoCargado creates it on demand,
 * DescargarfrmAcceso destroys it unless enUso() is set, and DialogoConexionAcceso::Mostrar fills
 * it from ParametrosConexion, shows it modally and copies the boxes back on accept. The server
 * value given to MostrarServidor is remembered so ValorServidor can return it unchanged while the
 * boxes still show it.
 */
#include "frm_acceso.h"

#include "conexiones_registradas.h"
#include "plataforma_servidor.h"

#include "commonlib/archivo_ini.h"
#include "commonlib/utilidades.h"
#include "data/global_state.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"
#include "services/gestion_errores.h"
#include "services/servicios.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace acceso {

using platform::trimBlanks;

namespace {
// The support address shown at the foot of the dialog: key "DireccionWeb" of section [Soporte]
// of the INI file "qm731xa.ini"; without it the link is not shown.
QString direccionSoporte() {
    // Trimmed, so a value of blanks counts as absent and hides the link in construir.
    return trimBlanks(commonlib::ArchivoIni().LeerIni(
        QStringLiteral("qm731xa.ini"), QStringLiteral("Soporte"), QStringLiteral("DireccionWeb"), QString()));
}

QLabel* etiqueta(const char* nombre, const QString& texto, QWidget* padre) {
    auto* label = new QLabel(texto, padre);
    label->setObjectName(QString::fromLatin1(nombre));
    return label;
}

QLineEdit* caja(const char* nombre, const QString& ayuda, QWidget* padre) {
    auto* box = new QLineEdit(padre);
    box->setObjectName(QString::fromLatin1(nombre));
    box->setToolTip(ayuda);
    return box;
}

// The hint text of a box, by its control name (exact match); other boxes have none.
QString pistaDe(const QLineEdit* caja) {
    // The password box's hint is empty, so MensajeInicial only recolours it, and eventFilter never
    // selects its text.
    static const std::pair<const char*, const char*> pistas[] = {
        {"TxtUserId", "Ingrese el usuario"},
        {"TxtUserPassword", ""},
        {"TxtDbName", "ingrese el nombre de la base de datos"},
        {"TxtServidor", "ingrese el nombre del servidor e instancia"},
    };
    for (const auto& [nombre, texto] : pistas) {
        if (caja->objectName() == QString::fromLatin1(nombre))
            return QString::fromUtf8(texto);
    }
    return {};
}

QPushButton* boton(const char* nombre, const QString& texto, QWidget* padre) {
    auto* button = new QPushButton(texto, padre);
    button->setObjectName(QString::fromLatin1(nombre));
    button->setAutoDefault(false);
    return button;
}
} // namespace

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent) {
    construir();
    // Load handler: centred on the screen (at its first show, when the layout has given it its
    // size), the registered connections listed, the hints shown.
    llenarlist();
    // llenarlist runs first, so boxes filled from the first entry keep their text: MensajeInicial
    // returns on any non-blank text that is not the hint, and only empty boxes get hints.
    MensajeInicial(TxtUserId);
    MensajeInicial(TxtUserPassword);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtServidor);
}

void frmAcceso::construir() {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setModal(true);

    auto* framAcceso = new QGroupBox(QStringLiteral("Control de Acceso"), this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    auto* rejilla = new QGridLayout(framAcceso);
    auto* autenticacion = etiqueta("LabelAutenticacion", QStringLiteral("AUTENTICACION"), framAcceso);
    QFont negrita = autenticacion->font();
    negrita.setBold(true);
    autenticacion->setFont(negrita);
    rejilla->addWidget(autenticacion, 0, 0, 1, 2);

    TxtUserId = caja("TxtUserId", QStringLiteral("Ingrese el nombre de usuario"), framAcceso);
    TxtUserPassword = caja("TxtUserPassword", QStringLiteral("Ingrese la contraseña"), framAcceso);
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    // The typed characters show as "*", whatever the style draws by default.
    TxtUserPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    TxtDbName = caja("TxtDbName", QStringLiteral("ingrese el nombre de la base de datos"), framAcceso);
    TxtServidor =
        caja("TxtServidor", QStringLiteral("ingrese el nombre del servidor e instancia"), framAcceso);
    TxtPuerto = caja("TxtPuerto", QStringLiteral("Ingrese el Puerto "), framAcceso);
    TxtPuerto->setText(QStringLiteral("1433"));
    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    // The item's index is what plataformaElegida compares with PlataformaPostgreSql and what
    // Mostrar copies into datos.CboPlataformaDB, so the order of these items fixes those values.
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE"),
                               QStringLiteral("SQLite (archivo local)"), QStringLiteral("PostgreSQL")});

    const std::pair<QLabel*, QWidget*> filas[] = {
        {etiqueta("Label2", QStringLiteral("Usuario"), framAcceso), TxtUserId},
        {etiqueta("Label3", QStringLiteral("Contraseña"), framAcceso), TxtUserPassword},
        {etiqueta("Label4", QStringLiteral("Base de datos"), framAcceso), TxtDbName},
        {etiqueta("Label5", QStringLiteral("Servidor"), framAcceso), TxtServidor},
        {etiqueta("LabelPuerto", QStringLiteral("Puerto"), framAcceso), TxtPuerto},
        {etiqueta("Label6", QStringLiteral("Plataforma"), framAcceso), CboPlataformaDB},
    };
    // Row 0 holds the heading; after the loop fila is one past the last control row, where the
    // product label goes.
    int fila = 1;
    for (const auto& [label, control] : filas) {
        label->setBuddy(control);
        rejilla->addWidget(label, fila, 0);
        rejilla->addWidget(control, fila++, 1);
    }
    auto* producto = etiqueta("LabelProducto", QStringLiteral("QUIR VEX"), framAcceso);
    producto->setAlignment(Qt::AlignRight);
    rejilla->addWidget(producto, fila, 0, 1, 2);

    auto* registradas = new QVBoxLayout;
    registradas->addWidget(etiqueta("LabelConexiones", QStringLiteral("Conexiones registradas"), this));
    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));
    registradas->addWidget(lstBases);

    bcAceptar = boton("bcAceptar", QStringLiteral("Conectar"), this);
    bcAceptar->setDefault(true);
    bcCancelar = boton("bcCancelar", QStringLiteral("Cancelar"), this);
    CmdRegistrar = boton("CmdRegistrar", QStringLiteral("Registrar"), this);
    CmdLineaComando = boton("CmdLineaComando", QStringLiteral("Crear Acceso Directo"), this);
    const QString direccion = direccionSoporte();
    // Escaped because the label renders rich text; with an empty address the label is built but
    // hidden.
    Label8 = etiqueta("Label8", QStringLiteral("<a href=\"%1\">%1</a>").arg(direccion.toHtmlEscaped()), this);
    Label8->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    Label8->setVisible(!direccion.isEmpty());

    auto* botones = new QHBoxLayout;
    botones->addWidget(CmdRegistrar);
    botones->addWidget(CmdLineaComando);
    botones->addStretch();
    botones->addWidget(bcAceptar);
    botones->addWidget(bcCancelar);

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(framAcceso, 3);
    arriba->addLayout(registradas, 2);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addLayout(botones);
    todo->addWidget(Label8);

    // The user box needs the filter for its focus-in hint; all four need it for Enter and for
    // replacing a hint on the first keystroke; the list needs it for key navigation.
    for (QLineEdit* box : {TxtUserId, TxtUserPassword, TxtDbName, TxtServidor})
        box->installEventFilter(this);
    lstBases->installEventFilter(this);
    // TxtUserId is not tied to textChanged; its hint comes back through the focus-in branch of
    // eventFilter.
    for (QLineEdit* box : {TxtUserPassword, TxtDbName, TxtServidor})
        connect(box, &QLineEdit::textChanged, this, [this, box] { MensajeInicial(box); });
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] {
        AsignarDatosBase();
        Conectar();
    });
    // Also fires when MostrarServidor sets the index, so the port swap runs before MostrarServidor
    // writes a given port.
    connect(CboPlataformaDB, &QComboBox::currentIndexChanged, this, &frmAcceso::plataformaElegida);
    connect(bcAceptar, &QPushButton::clicked, this, &frmAcceso::Conectar);
    connect(bcCancelar, &QPushButton::clicked, this, &frmAcceso::Cancelar);
    connect(CmdRegistrar, &QPushButton::clicked, this, &frmAcceso::Registrar);
    connect(CmdLineaComando, &QPushButton::clicked, this, &frmAcceso::CrearAccesoDirecto);
    connect(Label8, &QLabel::linkActivated, this, [](const QString& direccion) {
        services::AbrirDocumento(direccion, platform::Value::fromBoolean(true));
    });
}

// The port box follows the platform while it holds the other platform's default port.
void frmAcceso::plataformaElegida(int indice) {
    // Example: choosing PostgreSQL with the port box empty or at PuertoSqlServer puts
    // PuertoPostgreSql; leaving PostgreSQL while it holds PuertoPostgreSql puts PuertoSqlServer
    // back; any other typed port stays.
    const QString puerto = trimBlanks(TxtPuerto->text());
    if (indice == PlataformaPostgreSql && (puerto.isEmpty() || puerto == PuertoSqlServer))
        TxtPuerto->setText(PuertoPostgreSql);
    else if (indice != PlataformaPostgreSql && puerto == PuertoPostgreSql)
        TxtPuerto->setText(PuertoSqlServer);
}

void frmAcceso::MostrarServidor(const QString& valor) {
    const ServidorEnCajas cajas = CajasDelServidor(valor);
    CboPlataformaDB->setCurrentIndex(cajas.plataforma);
    TxtServidor->setText(cajas.servidor);
    // A value without a port leaves the port box as the platform change set it.
    if (!cajas.puerto.isNull())
        TxtPuerto->setText(cajas.puerto);
    // Kept so ValorServidor can return this exact text if the operator changes nothing.
    servidorDado_ = valor;
}

QString frmAcceso::ValorServidor() const {
    const ServidorEnCajas dado = CajasDelServidor(servidorDado_);
    // A null given value, or any change to platform, server or a given port, rebuilds the value
    // from the boxes; a given value with no port accepts whatever the port box holds.
    if (!servidorDado_.isNull() && dado.plataforma == CboPlataformaDB->currentIndex() &&
        dado.servidor == TxtServidor->text() && (dado.puerto.isNull() || dado.puerto == TxtPuerto->text()))
        return servidorDado_;
    return ValorDelServidor(CboPlataformaDB->currentIndex(), TxtServidor->text(), TxtPuerto->text());
}

void frmAcceso::showEvent(QShowEvent* event) {
    // Centred only on the first show, so later shows keep the position the operator moved it to.
    if (!centrado_) {
        centrado_ = true;
        // The dialog itself, not its frame, whose size the window manager gives only later.
        if (const QScreen* pantalla = QGuiApplication::primaryScreen())
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), pantalla->geometry()));
    }
    QDialog::showEvent(event);
}

bool frmAcceso::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == TxtUserId)
        MensajeInicial(TxtUserId);
    if (event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        // Queued because the list moves its current row only after this filter returns false;
        // calling now would load the entry the key left.
        if (watched == lstBases) {
            // Any key in the list shows the entry it lands on.
            QMetaObject::invokeMethod(
                this, [this] { AsignarDatosBase(); }, Qt::QueuedConnection);
            return false;
        }
        // A box that holds its hint is replaced whole by the first character typed (or pasted),
        // wherever a click has put the caret.
        const bool escribe = (!tecla->text().isEmpty() && tecla->text().front().isPrint()) ||
                             tecla->matches(QKeySequence::Paste);
        if (auto* caja = qobject_cast<QLineEdit*>(watched); caja && escribe) {
            const QString pista = pistaDe(caja);
            if (!pista.isEmpty() && caja->text() == pista)
                caja->selectAll();
        }
        // Enter walks user, password, database, server and then the Connect button; returning true
        // swallows it so the default button does not connect from an earlier box. Other watched
        // widgets fall through.
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            QWidget* siguiente = watched == TxtUserId         ? static_cast<QWidget*>(TxtUserPassword)
                                 : watched == TxtUserPassword ? static_cast<QWidget*>(TxtDbName)
                                 : watched == TxtDbName       ? static_cast<QWidget*>(TxtServidor)
                                 : watched == TxtServidor     ? static_cast<QWidget*>(bcAceptar)
                                                              : nullptr;
            if (siguiente) {
                siguiente->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAcceso::llenarlist() {
    std::vector<ConexionRegistrada> conexiones;
    // The first step stores the path in ArchivoBases, which DatosBase reads again on each
    // selection; errors go to the handler named FormLoad.
    const std::vector<platform::FinalStep> pasos{
        [&] {
            ArchivoBases = ArchivoConexiones();
            return services::ExisteArchivo(ArchivoBases);
        },
        [&] {
            lstBases->clear();
            conexiones = LeerConexiones(ArchivoBases);
            for (const auto& conexion : conexiones) {
                // Records with a blank name are not listed, so rows do not map one-to-one to
                // records; DatosBase looks entries up by name.
                if (!trimBlanks(conexion.Nombre).isEmpty())
                    lstBases->addItem(conexion.Nombre);
            }
            return true;
        },
        [&] {
            // The first entry is selected and loaded so the dialog opens showing it.
            if (lstBases->count() > 0) {
                lstBases->setCurrentRow(0);
                AsignarDatosBase();
            }
            return true;
        },
    };
    platform::runTrapped(pasos, services::TrampaGestionErrores(QStringLiteral("FormLoad")));
}

void frmAcceso::MensajeInicial(QLineEdit* ObjTxt) {
    // The guard stops re-entry: setText below fires textChanged, which calls this method again.
    if (!ObjTxt || ajustandoPista_)
        return;
    const QString pista = pistaDe(ObjTxt);
    // Proceeds only when the box is empty, holds blanks, or already shows its hint.
    if (!trimBlanks(ObjTxt->text()).isEmpty() && ObjTxt->text() != pista)
        return;
    ajustandoPista_ = true;
    if (ObjTxt->text() != pista)
        ObjTxt->setText(pista);
    QPalette colores = ObjTxt->palette();
    colores.setColor(QPalette::Text, QColor(2, 0, 0));
    ObjTxt->setPalette(colores);
    // The hint is selected so typing replaces it; the password box's empty hint selects nothing.
    ObjTxt->setSelection(0, static_cast<int>(trimBlanks(ObjTxt->text()).size()));
    ObjTxt->update();
    ajustandoPista_ = false;
}

void frmAcceso::DatosBase(const QString& Nombre) {
    // The file is read afresh on each call; the first record whose trimmed name matches wins. With
    // no file or no match the members keep the previous entry's values.
    platform::runTrapped(std::vector<platform::Step>{[&] {
                             if (!services::ExisteArchivo(ArchivoBases))
                                 return;
                             const QString buscado = trimBlanks(Nombre);
                             for (const auto& conexion : LeerConexiones(ArchivoBases)) {
                                 if (trimBlanks(conexion.Nombre) == buscado) {
                                     Servidor = conexion.Servidor;
                                     Base = conexion.Base;
                                     Usuario = conexion.Usuario;
                                     Clave = commonlib::Utilidades().Desencriptar(conexion.Clave);
                                     return;
                                 }
                             }
                         }},
                         [](const platform::RuntimeError& error) {
                             services::GestionErrores(error, std::nullopt, QStringLiteral("DatosBase"));
                             return platform::AnswerAbort;
                         });
}

void frmAcceso::AsignarDatosBase() {
    const QListWidgetItem* elegido = lstBases->currentItem();
    DatosBase(elegido ? trimBlanks(elegido->text()) : QString());
    // A server stored as "NAME:port" is split: the port goes to Puerto and the name is trimmed and
    // upper-cased. Without a colon Puerto keeps whatever it held before.
    const qsizetype dosPuntos = Servidor.indexOf(u':');
    if (dosPuntos >= 0) {
        Puerto = platform::Value(Servidor.mid(dosPuntos + 1));
        Servidor = trimBlanks(Servidor.left(dosPuntos)).toUpper();
    }
    TxtServidor->setText(Servidor);
    // User and password boxes are cleared each time an entry is shown; the deciphered Clave is not
    // put in a box.
    TxtUserId->setText(QString());
    TxtUserPassword->setText(QString());
    TxtDbName->setText(Base);
    TxtPuerto->setText(Puerto.isNull() ? QString() : Puerto.toText());
    // The registered server's platform; a PostgreSQL server's host and port in their boxes.
    MostrarServidor(Servidor);
}

void frmAcceso::Conectar() {
    // Stored in the session before RegistrarBases and accept; Mostrar reads Aceptar after the
    // modal show returns.
    data::DatosSesion().UsuarioLogeado = TxtUserId->text();
    data::DatosSesion().ClaveUsuario = TxtUserPassword->text();
    Aceptar = true;
    RegistrarBases();
    QDialog::accept();
}

void frmAcceso::Cancelar() {
    Aceptar = false;
    QDialog::reject();
}

namespace {
std::unique_ptr<frmAcceso>& instancia() {
    static std::unique_ptr<frmAcceso> formulario;
    return formulario;
}
} // namespace

int MostrarAcceso(frmAcceso& dialogo) {
    // The previous flag is restored, so nested shows of the same dialog leave it marked in use
    // until the outermost returns.
    const bool antes = dialogo.enUso_;
    dialogo.enUso_ = true;
    const int resultado = platform::dialogs().showModal(dialogo);
    dialogo.enUso_ = antes;
    return resultado;
}

frmAcceso& frmAccesoCargado() {
    if (!instancia())
        instancia() = std::make_unique<frmAcceso>();
    return *instancia();
}

void DescargarfrmAcceso() {
    // Not destroyed while shown, so a call made during its own modal show leaves the running
    // object alone.
    if (instancia() && !instancia()->enUso())
        instancia().reset();
}

bool DialogoConexionAcceso::Mostrar(data::ParametrosConexion& datos) {
    std::unique_ptr<frmAcceso> propio;
    // When the shared dialog is already showing, a second one parented to it serves this call and
    // is destroyed at its end, leaving the shared one's boxes untouched.
    if (instancia() && instancia()->enUso())
        propio = std::make_unique<frmAcceso>(instancia().get());
    frmAcceso& dialogo = propio ? *propio : frmAccesoCargado();
    dialogo.TxtDbName->setText(datos.TxtDbName);
    // Sets the platform, whose index change swaps the port before the given server's port is
    // written.
    dialogo.MostrarServidor(datos.TxtServidor);
    dialogo.TxtUserId->setText(datos.TxtUserId);
    dialogo.TxtUserPassword->setText(datos.TxtUserPassword);
    MostrarAcceso(dialogo);
    const bool aceptado = dialogo.Aceptar;
    // On cancel datos keeps the caller's values.
    if (aceptado) {
        datos.TxtDbName = dialogo.TxtDbName->text();
        datos.TxtServidor = dialogo.ValorServidor();
        datos.TxtUserId = dialogo.TxtUserId->text();
        datos.TxtUserPassword = dialogo.TxtUserPassword->text();
        datos.CboPlataformaDB = dialogo.CboPlataformaDB->currentIndex();
    }
    // Only the shared instance is unloaded; the child one dies with propio.
    if (!propio)
        DescargarfrmAcceso();
    return aceptado;
}

// Applies only to the shared dialog; the extra one made by Mostrar is never hidden here.
void DialogoConexionAcceso::Ocultar() {
    // The dialog in use stays up under the next question: hiding it would end its modal show.
    if (instancia() && !instancia()->enUso())
        instancia()->hide();
}

} // namespace acceso
