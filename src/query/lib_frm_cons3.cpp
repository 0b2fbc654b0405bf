/*
 * A modal list window that shows the rows of one SQL statement and lets the operator search and
 * pick among them. Cargar opens the statement in rsConsulta, Encolumnar builds the headers and one
 * editable search box per column, and Leer reads the first rows before the window shows. A
 * zero-interval timer then reads the rest in short slices so typing never waits for the whole
 * result. A prefix search typed in a box that finds nothing yet is continued over each slice as it
 * arrives. Column widths are kept per table in a text file in twips: they are read on load and
 * written back by Descargar.
 */
#include "lib_frm_cons3.h"

#include "data/db_dll.h"
#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"
#include "services/configuracion.h"
#include "services/gestion_errores.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace query {

using platform::containsNoCase;
using platform::equalsNoCase;
using platform::trimBlanks;

namespace {

// Dynamic property names set on each search box and its line edit: the column the box belongs to,
// and that column's field name.
constexpr const char* kPropiedadIndice = "indiceBusqueda";
constexpr const char* kPropiedadTag = "Tag";

// Rows read before the window shows: more than a screen holds.
constexpr long kPrimerasFilas = 256;
// Rows read at a time afterwards, and how long one slice may keep the window from the operator.
constexpr long kFilasPorBloque = 2048;
constexpr qint64 kMilisegundosPorTramo = 12;
// Milliseconds the reading timer waits when the window is not visible yet, so the first rows are
// drawn before the reading goes on.
constexpr int kEsperaPrimerDibujo = 200;
// What a search box shows at least, in letters, besides its drop-down arrow.
constexpr int kLetrasCaja = 4;

// The stock field of an article row as a number; a null or blank counts as 0.
double numeroStock(const commonlib::Utilidades& util, const platform::Value& valor) {
    // ValorNoNulo turns a null into a usable value first, so only a blank text needs the special
    // case below.
    const platform::Value v = util.ValorNoNulo(valor);
    if (v.kind() == platform::Value::Kind::Text && trimBlanks(v.toText()).isEmpty())
        return 0;
    return v.toCurrency().toDouble();
}

// Case-insensitive lookup of a field by name; gives -1 when the recordset has no such field, which
// the row colouring and marking then skip.
long indiceCampo(const ado::Fields& campos, const QString& nombre) {
    for (long i = 0; i < campos.Count(); ++i)
        if (equalsNoCase(campos.Item(i).Name(), nombre))
            return i;
    return -1;
}

// A search box no longer needed; it may be the one whose key started the reload, so it goes once
// the event is over, and it tells the window nothing more.
void retirarCaja(QComboBox* caja, QObject* ventana) {
    // The box's edit line has its own filter installed, so both have to be removed, along with
    // every signal into the window.
    caja->removeEventFilter(ventana);
    caja->lineEdit()->removeEventFilter(ventana);
    caja->disconnect(ventana);
    caja->hide();
    // deleteLater rather than delete: the box may be the object whose event is being handled right
    // now.
    caja->deleteLater();
}

} // namespace

Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Consulta..."));
    setModal(true);

    auto* principal = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("CONSULTA"), this);
    CmdNuevo = new QPushButton(QStringLiteral("N&uevo"), this);
    arriba->addWidget(Label1, 1);
    arriba->addWidget(CmdNuevo);
    principal->addLayout(arriba);

    picFields = new QWidget(this);
    auto* panel = new QVBoxLayout(picFields);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(2);
    auto* tira = new QWidget(picFields);
    tira->setObjectName(QStringLiteral("tiraBusqueda"));
    panel->addWidget(tira);
    // The list shows a ModeloConsulta owned by the window; the list and its viewport are filtered
    // so the window sees their keys and clicks first.
    ListView1 = new ListaConsulta(picFields);
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->setTabKeyNavigation(false);
    ListView1->setCornerButtonEnabled(false);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->header()->setHighlightSections(false);
    ListView1->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setModel(&modelo_);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSectionsMovable(false);
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    panel->addWidget(ListView1, 1);
    principal->addWidget(picFields, 1);

    Frame1 = new QFrame(this);
    auto* botones = new QHBoxLayout(Frame1);
    CmdTodos = new QPushButton(QStringLiteral("&Marcar"), Frame1);
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), Frame1);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), Frame1);
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), Frame1);
    // No button is pressed by Enter or a blank meant for a search box: none is the default, and
    // a click leaves the focus where the operator was typing (Tab still reaches them).
    for (QPushButton* b : {CmdNuevo, CmdTodos, CmdAceptar, CmdCancelar, CmdNueva}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
    }
    // CmdNuevo gets no event filter, unlike the other four buttons.
    for (QPushButton* b : {CmdTodos, CmdAceptar, CmdCancelar, CmdNueva})
        b->installEventFilter(this);
    botones->addWidget(CmdTodos);
    botones->addWidget(CmdAceptar);
    botones->addStretch(1);
    botones->addWidget(CmdCancelar);
    botones->addStretch(1);
    botones->addWidget(CmdNueva);
    principal->addWidget(Frame1);

    // Box 0 always exists, even before any recordset, and the strip is fixed at its height so the
    // list starts right below it.
    crearCaja(0);
    tira->setFixedHeight(CmbSearch[0]->sizeHint().height());

    connect(CmdAceptar, &QPushButton::clicked, this, &Lib_FrmCons3::Aceptar);
    connect(CmdCancelar, &QPushButton::clicked, this, &Lib_FrmCons3::Cancelar);
    connect(CmdTodos, &QPushButton::clicked, this, &Lib_FrmCons3::Marcar);
    connect(CmdNueva, &QPushButton::clicked, this, &Lib_FrmCons3::NuevaBusqueda);
    connect(CmdNuevo, &QPushButton::clicked, this, &Lib_FrmCons3::Nuevo);
    connect(ListView1, &QTableView::doubleClicked, this, [this](const QModelIndex& indice) {
        if (indice.isValid())
            Aceptar();
    });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &Lib_FrmCons3::ColumnClick);
    // The boxes are laid over the header sections, so any resize, geometry change or horizontal
    // scroll has to move them again.
    connect(ListView1->header(), &QHeaderView::sectionResized, this, [this] { alinearBusqueda(); });
    connect(ListView1->header(), &QHeaderView::geometriesChanged, this, [this] { alinearBusqueda(); });
    connect(ListView1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { alinearBusqueda(); });
    // A second handler on the same signal: a resize made by ajustarColumna sets ajustandoAnchos_,
    // so only an operator's drag turns automatic sizing off for that column.
    connect(ListView1->header(), &QHeaderView::sectionResized, this, [this](int columna) {
        // A column the operator sized keeps that size.
        if (!ajustandoAnchos_ && columna < static_cast<int>(anchoAutomatico_.size()))
            anchoAutomatico_[static_cast<std::size_t>(columna)] = false;
    });

    // Both timers are single-shot with zero interval: each start queues one run after pending
    // events, and repeated starts before it fires give a single run.
    lector_ = new QTimer(this);
    lector_->setSingleShot(true);
    lector_->setInterval(0);
    connect(lector_, &QTimer::timeout, this, &Lib_FrmCons3::leerEnSegundoPlano);
    anchos_ = new QTimer(this);
    anchos_->setSingleShot(true);
    anchos_->setInterval(0);
    connect(anchos_, &QTimer::timeout, this, &Lib_FrmCons3::ajustarAnchosMinimos);
    // Scrolling brings new rows on screen; once shown, the width adjustment measures only the
    // visible rows, so it runs again.
    connect(ListView1->verticalScrollBar(), &QScrollBar::valueChanged, anchos_, qOverload<>(&QTimer::start));
    // A search remembered for the next keystroke holds only while the rows keep order and text.
    auto olvidarBusqueda = [this] { ultima_.valida = false; };
    // Any change in the model's rows drops the remembered search, because its libreHasta row index
    // would no longer mean the same row.
    connect(&modelo_, &QAbstractItemModel::modelReset, this, olvidarBusqueda);
    connect(&modelo_, &QAbstractItemModel::layoutChanged, this, olvidarBusqueda);
    connect(&modelo_, &QAbstractItemModel::dataChanged, this, olvidarBusqueda);
    // What the operator chose last is what is taken: a row picked in the list (a click, the
    // arrows) drops a search still looking for its row in the rows not read yet.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // seleccionar sets seleccionando_ while it moves the selection itself, so only a move by
        // the operator abandons a pending search.
        if (!seleccionando_)
            abandonarBusquedaPendiente();
    });
}

void Lib_FrmCons3::abandonarBusquedaPendiente() {
    // A search that already found its row stays remembered, so the next keystroke can still extend
    // it.
    if (ultima_.valida && !ultima_.encontrada)
        ultima_.valida = false;
}

Lib_FrmCons3::~Lib_FrmCons3() {
    lector_->stop();
    anchos_->stop();
    // Closing the recordset before the widgets go frees the connection even when the window is
    // destroyed without done.
    rsConsulta.closeQuietly();
    // The child widgets outlive the members: they must not call back into this window while the
    // base class destroys them.
    for (QComboBox* caja : std::as_const(CmbSearch)) {
        caja->removeEventFilter(this);
        caja->lineEdit()->removeEventFilter(this);
        caja->disconnect(this);
    }
    for (QObject* control : {static_cast<QObject*>(ListView1), static_cast<QObject*>(CmdTodos),
                             static_cast<QObject*>(CmdAceptar), static_cast<QObject*>(CmdCancelar),
                             static_cast<QObject*>(CmdNueva)})
        control->removeEventFilter(this);
    ListView1->viewport()->removeEventFilter(this);
    ListView1->header()->disconnect(this);
    ListView1->horizontalScrollBar()->disconnect(this);
    ListView1->verticalScrollBar()->disconnect(anchos_);
    ListView1->disconnect(this);
    modelo_.disconnect(this);
    ListView1->selectionModel()->disconnect(this);
    // The model is a member and dies before the list the base class destroys, so the list lets go
    // of it here.
    ListView1->setModel(nullptr);
}

QComboBox* Lib_FrmCons3::crearCaja(int indice) {
    // Boxes are children of the strip above the list, found by its object name; alinearBusqueda
    // positions them, not a layout.
    auto* caja = new QComboBox(picFields->findChild<QWidget*>(QStringLiteral("tiraBusqueda")));
    caja->setEditable(true);
    caja->setInsertPolicy(QComboBox::NoInsert);
    caja->setMinimumContentsLength(kLetrasCaja);
    caja->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    // The column number is stored on the box and on its edit line, so the event filter can tell
    // which column an event came from.
    caja->setProperty(kPropiedadIndice, indice);
    caja->installEventFilter(this);
    caja->lineEdit()->setProperty(kPropiedadIndice, indice);
    caja->lineEdit()->installEventFilter(this);
    QPalette blanco = caja->lineEdit()->palette();
    blanco.setColor(QPalette::Base, QColor(255, 255, 255));
    caja->lineEdit()->setPalette(blanco);
    // Each change of the typed text starts a search in this box's column; a failure inside the
    // search is trapped by tryStep.
    connect(caja, &QComboBox::editTextChanged, this, [this, indice](const QString& texto) {
        platform::tryStep([&] { Busqueda(util_.TextoAEntero(QString::number(indice)), trimBlanks(texto)); });
    });
    caja->show();
    CmbSearch.append(caja);
    return caja;
}

int Lib_FrmCons3::aPixeles(double twips) const {
    // Twips are 1/1440 inch: at 96 dpi, 1440 twips give 96 pixels, and 50 twips give 3.33 + 0.5,
    // rounded down to 3.
    return static_cast<int>(twips * logicalDpiX() / 1440.0 + 0.5);
}

double Lib_FrmCons3::aTwips(int pixeles) const {
    return pixeles * 1440.0 / logicalDpiX();
}

QString Lib_FrmCons3::ArchivoAnchos() {
    return platform::dataFile(QStringLiteral("CONSULTASLEN.DVN"));
}

// Loading happens on the first show only; cargada_ stays set until Descargar, so later shows keep
// the rows already read.
void Lib_FrmCons3::showEvent(QShowEvent* event) {
    if (!cargada_)
        Cargar();
    QDialog::showEvent(event);
    alinearBusqueda();
    // The operator types at once: the first search box has the focus, never a button.
    if (!CmbSearch.isEmpty())
        CmbSearch[0]->lineEdit()->setFocus(Qt::OtherFocusReason);
    // Column widths are measured again now that the window is visible, so the rows actually on
    // screen count.
    anchos_->start();
}

void Lib_FrmCons3::Cargar() {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    cargada_ = true;
    bool vacia = false;
    // The steps run in this order under runTrapped with the FORM_LOAD error trap; an empty
    // statement skips all but the last step, which still configures the window.
    const std::vector<platform::FinalStep> pasos = {
        [&] {
            detenerLectura();
            EsArticulos_ = containsNoCase(sql, QStringLiteral("articulos"));
            Valores.clear();
            Cantidades.clear();
            modelo_.limpiar(false);
            QFont fuente = ListView1->font();
            fuente.setBold(true);
            fuente.setPointSize(10);
            ListView1->setFont(fuente);
            ListView1->verticalHeader()->setDefaultSectionSize(QFontMetrics(fuente).height() + 4);
            vacia = trimBlanks(sql).isEmpty();
            return true;
        },
        [&] {
            if (vacia)
                return true;
            // The appended blank ends the table name even when it is the last word. For "select a
            // from t" it becomes "select a from t ", "from" is found at position 10, inicio is 14,
            // the first blank from index 14 is at 15, and mid(13, 2) trimmed gives "t".
            sql += u' ';
            TablaConsulta_.clear();
            const qsizetype desde = platform::positionNoCase(sql, QStringLiteral("from"));
            if (desde > 0) {
                const qsizetype inicio = desde + 4; // 1-based, right after "from"
                const qsizetype blanco = sql.indexOf(u' ', inicio);
                TablaConsulta_ = trimBlanks(sql.mid(inicio - 1, blanco < 0 ? -1 : blanco - (inicio - 1)));
            }
            // SqlOriginal_ keeps the first statement loaded; SqlActual_ follows every reload.
            if (SqlOriginal_.isEmpty())
                SqlOriginal_ = sql;
            SqlActual_ = sql;
            return true;
        },
        [&] {
            if (vacia)
                return true;
            rsConsulta.closeQuietly();
            QString sentencia = sql;
            data::gDB().AbrirRecordset(sentencia, rsConsulta, nullptr, 0, 1, -1, true);
            return true;
        },
        [&] {
            if (vacia)
                return true;
            modelo_.setCasillas(CheckBoxes);
            // A State of 0 leaves headers and rows untouched, so only an opened recordset fills
            // the list.
            if (rsConsulta.State() != 0) {
                Encolumnar();
                Leer();
            }
            if (OrdenarPorLwv) {
                // The list sorts what the statement did not: every row first.
                LeerTodo();
                ordenada_ = true;
                orden_ = Qt::AscendingOrder;
                modelo_.sort(0, orden_);
                ListView1->header()->setSortIndicatorShown(true);
                ListView1->header()->setSortIndicator(0, orden_);
            }
            if (!trimBlanks(FiltroInicial).isEmpty())
                CmbSearch[0]->setEditText(FiltroInicial);
            // The recordset is closed once its last row is read. A window not shown yet draws its
            // first rows before the reading goes on (its first drawing starts it; the wait is a
            // bound for a window that is not drawn).
            if (quedanFilas_)
                lector_->start(isVisible() ? 0 : kEsperaPrimerDibujo);
            return true;
        },
        [&] {
            if (vacia)
                return true;
            // Saved widths come first and turn off automatic sizing for the columns they cover;
            // the minimum widths then only grow the rest, and the window width follows the result.
            LeerAnchosColumnas();
            ajustarAnchosMinimos();
            CalcularAncho();
            return true;
        },
        [&] {
            util_.ConfigurarVentana(*this, false);
            return true;
        },
    };
    platform::runTrapped(pasos, services::TrampaGestionErrores(QStringLiteral("FORM_LOAD")));
}

void Lib_FrmCons3::Encolumnar() {
    try {
        modelo_.limpiar(true);
        const ado::Fields campos = rsConsulta.Fields();
        const long total = campos.Count();
        // Extra boxes from an earlier, wider statement are retired, but box 0 stays even with no
        // columns.
        while (CmbSearch.size() > std::max<long>(total, 1))
            retirarCaja(CmbSearch.takeLast(), this);
        const bool articulos = containsNoCase(sql, QStringLiteral("V_MA_ARTICULOS")) ||
                               containsNoCase(sql, QStringLiteral("STK_MA_ARTICULOS"));
        QStringList encabezados;
        QList<int> anchos;
        const QFontMetrics medida(font());
        for (long g = 0; g < total; ++g) {
            const ado::Field campo = campos.Item(g);
            // The column width in letters. A type 6 or 131 field counts as 12, sizes above 60 as
            // 60, and a size below 1 as 10. A text of 100 gives 60 letters; with "@10" and no
            // article table, 70.
            long x = campo.DefinedSize();
            if (campo.Type() == 6 || campo.Type() == 131)
                x = 12;
            if (g >= CmbSearch.size())
                crearCaja(static_cast<int>(g));
            CmbSearch[g]->setProperty(kPropiedadTag, campo.Name());
            CmbSearch[g]->setVisible(true);
            if (x > 60)
                x = 60;
            if (x < 1)
                x = 10; // a type without a declared size
            QString encabezado = campo.Name();
            if (articulos) {
                // On article views the price columns PRECIO1 to PRECIO8 show the names held in
                // configuration entries NOM_PCLASE1 to NOM_PCLASE8.
                for (int n = 1; n <= 8; ++n)
                    if (equalsNoCase(campo.Name(), QStringLiteral("PRECIO") + QString::number(n)))
                        encabezado = services::Cfg(QStringLiteral("NOM_PCLASE") + QString::number(n));
            } else if (equalsNoCase(ValoresDefault, QStringLiteral("@10"))) {
                x += 10;
            }
            encabezados.append(encabezado);
            anchos.append(medida.horizontalAdvance(QString(static_cast<int>(x), u'X')));
        }
        modelo_.setEncabezados(encabezados);
        // Every column starts with automatic sizing; LeerAnchosColumnas or an operator's drag
        // turns it off per column.
        anchoAutomatico_.assign(static_cast<std::size_t>(anchos.size()), true);
        for (int i = 0; i < anchos.size(); ++i)
            ajustarColumna(i, anchos[i]);
    } catch (const platform::RuntimeError& error) {
        // Error 360 is passed over without a message; any other error is shown and the columns
        // stay as built so far.
        if (error.Number != 360)
            platform::MsgBox(error.Description, platform::Buttons::OK, platform::Icon::None, QString());
    }
}

QColor Lib_FrmCons3::colorDe(const platform::Value& nivel) const {
    const std::int32_t valor = nivel.toLong();
    // The low byte of the value is red, the next green and the one above blue: 0x0000FF gives pure
    // red, 0xFF0000 pure blue.
    return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF);
}

void Lib_FrmCons3::Leer(std::int32_t, std::int32_t) {
    // The two arguments are not used: the row count is always kPrimerasFilas, and further rows
    // come from the background reader.
    FilasLeidas_ = 0;
    quedanFilas_ = false;
    try {
        // BOF and EOF together mean no rows: the recordset is closed at once and quedanFilas_
        // stays false, so no reading is scheduled.
        if (rsConsulta.BOF() && rsConsulta.EOF_()) {
            data::gDB().CierraRecordset(rsConsulta);
            return;
        }
        const ado::Fields campos = rsConsulta.Fields();
        // Field positions are found once per recordset and kept in lectura_, so each block and row
        // reuses them; -1 marks a field that is not there.
        lectura_.total = campos.Count();
        lectura_.puntoPedido = indiceCampo(campos, QStringLiteral("PUNTOPEDIDO"));
        lectura_.stock = indiceCampo(campos, QStringLiteral("Stock"));
        lectura_.devuelto = indiceCampo(campos, CampoDevuelto);
        lectura_.colorear = equalsNoCase(MuestraStock, QStringLiteral("SI")) && EsArticulos_;
        // "@10" widens the columns; it names no rows to check.
        lectura_.marcaAncho = equalsNoCase(ValoresDefault, QStringLiteral("@10"));
        quedanFilas_ = true;
    } catch (const platform::RuntimeError& error) {
        services::GestionErrores(error, std::nullopt, QStringLiteral("FORM_LOAD"));
        return;
    }
    leerBloque(kPrimerasFilas);
}

void Lib_FrmCons3::leerBloque(long cuantas) {
    if (!quedanFilas_)
        return;
    try {
        // GetRows gives one vector per column, each holding that column's value for every row
        // read, so the row count is the size of the first column.
        const auto columnas = rsConsulta.GetRows(cuantas);
        const std::size_t cantidad = columnas.empty() ? 0 : columnas[0].size();
        const auto total = static_cast<int>(lectura_.total);
        // Rows are checked only in check-box mode with a returned field present, and never when
        // ValoresDefault is the "@10" width marker.
        const bool marcar = CheckBoxes && lectura_.devuelto >= 0 && !lectura_.marcaAncho;
        // Marks are computed only when something can come of them: stock colouring on article
        // tables or a check state.
        const bool conMarca = EsArticulos_ || marcar;
        // The cells as the list shows them: the first without blanks at its ends, the others
        // without blanks at their right. A text is looked at where the block's value holds it;
        // any other kind is turned into text first.
        QString convertido;
        modelo_.agregar(
            static_cast<int>(cantidad), total,
            [&](int r, int c) {
                const platform::Value& valor =
                    columnas[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
                const QString* texto = valor.textIf();
                if (!texto) {
                    convertido = valor.isNull() ? QString() : valor.toText();
                    texto = &convertido;
                }
                QStringView vista(*texto);
                while (!vista.isEmpty() && vista.back() == u' ')
                    vista.chop(1);
                if (c == 0)
                    while (!vista.isEmpty() && vista.front() == u' ')
                        vista = vista.mid(1);
                return vista;
            },
            [&](int r) {
                return conMarca ? marcaDeFila(columnas, static_cast<std::size_t>(r), marcar)
                                : ModeloConsulta::Marca{};
            });
        FilasLeidas_ += static_cast<long>(cantidad);
        // Fewer rows than asked for, or EOF, ends the reading; the recordset is closed at once,
        // and quedanFilas_ stops the timer from being restarted.
        if (static_cast<long>(cantidad) < cuantas || rsConsulta.EOF_()) {
            quedanFilas_ = false;
            data::gDB().CierraRecordset(rsConsulta);
        }
    } catch (const platform::RuntimeError& error) {
        // After a read error the reading stops for good and the rows already read stay in the
        // list.
        detenerLectura();
        services::GestionErrores(error, std::nullopt, QStringLiteral("FORM_LOAD"));
    }
}

ModeloConsulta::Marca Lib_FrmCons3::marcaDeFila(const std::vector<std::vector<platform::Value>>& columnas,
                                                std::size_t r, bool marcar) const {
    ModeloConsulta::Marca marca;
    if (marcar) {
        // A row starts checked when its returned field, trimmed, appears as text anywhere in
        // ValoresDefault, compared without case; an empty value never checks a row.
        const QString valor = trimBlanks(util_.ValorNoNulo(columnas[lectura_.devuelto][r]).toText());
        marca.marcada = !valor.isEmpty() && containsNoCase(ValoresDefault, valor);
    }
    if (!EsArticulos_ || !lectura_.colorear || lectura_.puntoPedido < 0 || lectura_.stock < 0)
        return marca;
    // Articles: the stock level against the reorder point picks the row's colour.
    platform::Value nivel;
    platform::tryStep([&] {
        const double P = numeroStock(util_, columnas[lectura_.puntoPedido][r]);
        const double S = numeroStock(util_, columnas[lectura_.stock][r]);
        // With reorder point P and stock S: P 0 and S 5 give level 1, P 10 and S 15 level 2, P 10
        // and S 5 level 3. Every other case, such as S equal to P or no stock with P 0, gives
        // level 4.
        if (P == 0 && S > 0)
            nivel = StkNivel1;
        else if (P > 0 && S > P)
            nivel = StkNivel2;
        else if (P > 0 && S < P)
            nivel = StkNivel3;
        else
            nivel = StkNivel4;
    });
    // A level left as blank text gives the row no colour.
    if (!trimBlanks(nivel.toText()).isEmpty())
        platform::tryStep([&] { marca.color = colorDe(nivel); });
    return marca;
}

void Lib_FrmCons3::leerEnSegundoPlano() {
    QElapsedTimer reloj;
    reloj.start();
    // Blocks of 2048 rows are read until 12 ms have passed, then control goes back to the event
    // loop; a slice always reads at least one block.
    while (quedanFilas_ && reloj.elapsed() < kMilisegundosPorTramo)
        leerBloque(kFilasPorBloque);
    // The rows just added may hold the row a pending search is looking for.
    seguirBusqueda();
    if (quedanFilas_)
        lector_->start(0);
}

void Lib_FrmCons3::LeerTodo() {
    lector_->stop();
    while (quedanFilas_)
        leerBloque(kFilasPorBloque * 8);
    seguirBusqueda();
}

void Lib_FrmCons3::detenerLectura() {
    lector_->stop();
    quedanFilas_ = false;
    // quedanFilas_ is cleared along with the timer, so a leerBloque or seguir reading already
    // queued does nothing.
    rsConsulta.closeQuietly();
}

void Lib_FrmCons3::done(int resultado) {
    // The caller may run statements on the connection as soon as the window closes.
    detenerLectura();
    QDialog::done(resultado);
}

void Lib_FrmCons3::ajustarColumna(int columna, int pixeles) {
    // The previous flag value is restored rather than cleared, so a nested call does not end the
    // outer adjustment early.
    const bool antes = ajustandoAnchos_;
    ajustandoAnchos_ = true;
    ListView1->header()->resizeSection(columna, std::max(pixeles, 0));
    ajustandoAnchos_ = antes;
}

void Lib_FrmCons3::ajustarAnchosMinimos() {
    QHeaderView* encabezado = ListView1->header();
    // Shown, the rows on screen; before, the first thousand read (all a list shows at first).
    encabezado->setResizeContentsPrecision(isVisible() ? 0 : 1000);
    for (int i = 0; i < modelo_.columnCount() && i < static_cast<int>(anchoAutomatico_.size()); ++i) {
        if (!anchoAutomatico_[static_cast<std::size_t>(i)])
            continue;
        // The list's own measure of the rows it shows (the tree view's override is reached through
        // the base class, where it is public).
        const QAbstractItemView* vista = ListView1;
        int minimo = std::max(encabezado->sectionSizeHint(i), vista->sizeHintForColumn(i));
        if (QComboBox* caja = CmbSearch.value(i))
            minimo = std::max(minimo, caja->minimumSizeHint().width() + aPixeles(50));
        // Columns only grow here; a column already wider than its minimum keeps its width.
        if (encabezado->sectionSize(i) < minimo)
            ajustarColumna(i, minimo);
    }
}

void Lib_FrmCons3::LeerAnchosColumnas() {
    // Each line of the file is "table,w1|w2|...|", with the widths in twips; the first line for
    // this table sets the columns, others are skipped.
    const QString ruta = platform::resolveCaseBlind(ArchivoAnchos());
    if (!platform::fileExists(ruta))
        return;
    QString tabla = TablaConsulta_;
    if (equalsNoCase(tabla, QStringLiteral("Stk_ma_articulos")))
        tabla = QStringLiteral("VT_MA_ARTICULOS");
    QStringList lineas;
    // tryStep gives back an error when reading fails; an unreadable file leaves the widths as they
    // were.
    if (platform::tryStep([&] { lineas = platform::readTextLines(ruta); }))
        return;
    for (const QString& linea : lineas) {
        const QStringList campos = platform::splitCommaFields(linea);
        if (campos.isEmpty() || !equalsNoCase(campos[0], tabla))
            continue;
        QString anchos = campos.value(1);
        for (int i = 1; i <= modelo_.columnCount(); ++i) {
            const qsizetype barra = anchos.indexOf(u'|');
            if (barra < 0)
                return; // a missing width ends the reading; earlier columns keep theirs
            // Widths are twips: "1440|720|" makes the first column 96 pixels and the second 48 at
            // 96 dpi, and the third, with no bar left, ends the reading.
            const double w = util_.TextoANumero(anchos.left(barra)).toDouble();
            ajustarColumna(i - 1, aPixeles(w));
            if (i - 1 < static_cast<int>(anchoAutomatico_.size()))
                anchoAutomatico_[static_cast<std::size_t>(i - 1)] = false; // the operator's width
            anchos = anchos.mid(barra + 1);
        }
    }
}

void Lib_FrmCons3::GrabaAnchosColumnas() {
    // With GrabarCfg off, operator changes to widths are not kept between sessions.
    if (!GrabarCfg)
        return;
    const QString ruta = platform::resolveCaseBlind(ArchivoAnchos());
    const QString aux =
        platform::resolveCaseBlind(platform::dataFolder() + QStringLiteral("CONSULTASLEN.AUX"));
    QStringList lineas;
    if (platform::fileExists(ruta)) {
        for (const QString& linea : platform::readTextLines(ruta)) {
            const QStringList campos = platform::splitCommaFields(linea);
            // Lines for other tables are kept as they were; this table's line is dropped and a new
            // one appended at the end.
            if (campos.isEmpty() || !equalsNoCase(campos[0], TablaConsulta_))
                lineas.append(linea);
        }
    }
    QString anchos;
    for (int i = 0; i < modelo_.columnCount(); ++i)
        anchos += QString::number(static_cast<float>(aTwips(ListView1->header()->sectionSize(i)))) + u'|';
    lineas.append(platform::joinQuotedFields({TablaConsulta_, anchos}));
    platform::writeTextLines(aux, lineas);
    // One rename puts the new file in place of the old: a failure at any moment leaves one of them.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(aux.toStdWString()),
                            std::filesystem::path(ruta.toStdWString()), error);
    // A failed rename throws; the caller, Descargar, shows the message to the operator.
    if (error)
        throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                     QString::fromStdString(error.message()),
                                     QStringLiteral("GrabaAnchosColumnas"));
}

void Lib_FrmCons3::CalcularAncho() {
    double W = 0;
    for (int i = 0; i < modelo_.columnCount(); ++i)
        W += aTwips(ListView1->header()->sectionSize(i));
    alinearBusqueda();
    const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
    const double anchoPantalla = pantalla ? aTwips(pantalla->geometry().width()) : 15360;
    const double anchoLista = W + 360;
    // The window is the columns plus 640 twips, or the screen width less 480 when the columns plus
    // 720 would reach the screen. Columns of 6000 twips on a screen of 15360 give 6640 twips, 443
    // pixels at 96 dpi.
    const double anchoVentana = anchoLista + 360 >= anchoPantalla ? anchoPantalla - 480 : anchoLista + 280;
    resize(aPixeles(anchoVentana), height());
}

void Lib_FrmCons3::alinearBusqueda() {
    const QHeaderView* encabezado = ListView1->header();
    const int margen = ListView1->frameWidth();
    const int recorte = aPixeles(50);
    for (int i = 0; i < CmbSearch.size(); ++i) {
        QComboBox* caja = CmbSearch[i];
        if (i >= modelo_.columnCount()) {
            if (i == 0)
                caja->setGeometry(margen, 0, ListView1->width() - 2 * margen, caja->height());
            continue;
        }
        const int ancho = std::max(encabezado->sectionSize(i) - recorte, 8);
        // sectionViewportPosition already follows horizontal scrolling, so each box stays over its
        // column; it is 50 twips narrower than the column and never under 8 pixels.
        caja->setGeometry(margen + encabezado->sectionViewportPosition(i), 0, ancho,
                          caja->sizeHint().height());
    }
}

void Lib_FrmCons3::Descargar() {
    // Reading stops before the widths are saved, so the connection is free whatever follows.
    detenerLectura();
    UsarUDBC = false;
    if (auto error = platform::tryStep([&] {
            GrabaAnchosColumnas();
            modelo_.limpiar(false);
        })) {
        platform::MsgBox(error->Description, platform::Buttons::OK, platform::Icon::Critical,
                         QStringLiteral("Aviso al Operador"));
    }
    cargada_ = false;
}

void Lib_FrmCons3::AgregarFila(const QString& texto, bool marcada) {
    ModeloConsulta::Fila fila;
    fila.celdas.append(texto);
    fila.marcada = marcada;
    std::vector<ModeloConsulta::Fila> filas;
    filas.push_back(std::move(fila));
    // Rows added this way carry one cell only, for lists built with UnaColumna rather than from a
    // recordset.
    modelo_.agregar(std::move(filas));
}

void Lib_FrmCons3::UnaColumna(const QString& encabezado) {
    modelo_.limpiar(true);
    while (CmbSearch.size() > 1)
        retirarCaja(CmbSearch.takeLast(), this);
    modelo_.setEncabezados({encabezado});
    anchoAutomatico_.assign(1, true);
    // The single column takes the viewport's width at the time of the call.
    ajustarColumna(0, ListView1->viewport()->width());
    CmbSearch[0]->setProperty(kPropiedadTag, encabezado);
    alinearBusqueda();
}

int Lib_FrmCons3::filaSeleccionada() const {
    const QModelIndexList filas = ListView1->selectionModel()->selectedRows();
    // The first selected row, or -1; the list allows one row at most.
    return filas.isEmpty() ? -1 : filas.first().row();
}

QString Lib_FrmCons3::celdaEnPosicion(int fila, int posicion) const {
    // Positions are 1-based like IndiceColumna's result; position 0 or less gives empty text.
    if (posicion < 1)
        return {};
    return modelo_.celda(fila, posicion - 1);
}

std::int32_t Lib_FrmCons3::Busqueda(std::int32_t Clave, const QString& QueValor) {
    const QString buscado = trimBlanks(QueValor);
    // A Clave below 1 searches column 0; the search boxes pass their 0-based index.
    const int columna = Clave < 1 ? 0 : Clave;
    // A row matching the longer text matches the shorter one too: a text typed on from the last
    // search starts where that search stopped.
    int desde = 0;
    // If "AB" found nothing in the first 256 rows, libreHasta is 256, and "ABC" searches from row
    // 256. If "AB" matched row 5, "ABC" starts at row 5.
    if (ultima_.valida && ultima_.columna == columna &&
        buscado.startsWith(ultima_.texto, Qt::CaseInsensitive))
        desde = ultima_.libreHasta;
    const int fila = modelo_.buscarPrefijo(columna, buscado, desde);
    // libreHasta is the matched row, or the row count when nothing matched, so seguirBusqueda
    // looks only at rows read after this search.
    ultima_ = {true, columna, buscado, fila < 0 ? modelo_.filas() : fila, fila >= 0};
    if (fila < 0)
        return 0; // rows still being read are searched as they arrive
    seleccionar(fila);
    // The result is the row number counted from 1, with 0 when nothing matched among the rows read
    // so far.
    return fila + 1;
}

void Lib_FrmCons3::seguirBusqueda() {
    // Nothing to continue when there is no search, its row was found, or no rows came in since it
    // last looked.
    if (!ultima_.valida || ultima_.encontrada || ultima_.libreHasta >= modelo_.filas())
        return;
    const int fila = modelo_.buscarPrefijo(ultima_.columna, ultima_.texto, ultima_.libreHasta);
    ultima_.libreHasta = fila < 0 ? modelo_.filas() : fila;
    ultima_.encontrada = fila >= 0;
    if (fila >= 0)
        seleccionar(fila);
}

void Lib_FrmCons3::terminarBusqueda() {
    lector_->stop();
    // Blocks are read here, without yielding, until the pending search finds its row or the rows
    // run out; background reading then goes on if rows remain.
    while (quedanFilas_ && ultima_.valida && !ultima_.encontrada) {
        leerBloque(kFilasPorBloque * 8);
        seguirBusqueda();
    }
    if (quedanFilas_)
        lector_->start(0);
}

void Lib_FrmCons3::seleccionar(int fila) {
    // The flag is restored when the scope ends, even if an exception comes up, so the row change
    // below does not count as the operator's.
    const QScopedValueRollback<bool> propia(seleccionando_, true);
    const QModelIndex indice = modelo_.index(fila, 0);
    ListView1->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    ListView1->scrollTo(indice);
}

std::int16_t Lib_FrmCons3::IndiceColumna(const QString& Columna) const {
    const QString buscada = trimBlanks(Columna);
    const QStringList& encabezados = modelo_.encabezados();
    // Headers are compared trimmed and without case; the result is 1-based, with 0 when no column
    // matches.
    for (int i = 0; i < encabezados.size(); ++i)
        if (equalsNoCase(trimBlanks(encabezados[i]), buscada))
            return static_cast<std::int16_t>(i + 1);
    return 0;
}

} // namespace query
