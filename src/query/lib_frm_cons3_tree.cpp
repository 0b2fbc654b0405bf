/*
 * Runs a modal tree picker. On the first show, Cargar reads the statement in sql through data
 * access into columns of rows, and ArmarDesdeFilas turns those rows into ArbolConsulta nodes,
 * which ModeloArbol shows in the tree view between the start and end of a model reset. Typing in
 * the search box selects the first matching node, F5 narrows the statement with a Descripcion
 * condition and reloads, and checking a node copies its mark down its branch. Aceptar fills
 * ValorDevuelto or Valores by looking the chosen codes up again, while Cancelar and Esc clear
 * them. Each step that can fail runs trapped and reports under its own label.
 */
#include "lib_frm_cons3_tree.h"

#include "data/db_dll.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"
#include "services/gestion_errores.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace query {

using platform::containsNoCase;
using platform::equalsNoCase;
using platform::trimBlanks;

namespace {

// Levels below a checked node that follow it.
constexpr int kNivelesMarcados = 6;

using Columnas = std::vector<std::vector<platform::Value>>;

// A cell of the rows read at once (one vector per column); a column the statement does not have
// is the platform's subscript error.
const platform::Value& celda(const Columnas& columnas, std::size_t columna, std::size_t fila) {
    if (columna >= columnas.size() || fila >= columnas[columna].size())
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"));
    return columnas[columna][fila];
}

// Prefix test that ignores letter case; a text shorter than the prefix never matches.
bool empiezaCon(const QString& texto, const QString& inicio) {
    return texto.size() >= inicio.size() && equalsNoCase(texto.left(inicio.size()), inicio);
}

} // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Consulta..."));
    setModal(true);
    resize(420, 520);

    auto* principal = new QVBoxLayout(this);
    auto* caja = new QComboBox(this);
    // Editable so the operator can type the search text; NoInsert keeps typed text out of the list
    // items.
    caja->setEditable(true);
    caja->setInsertPolicy(QComboBox::NoInsert);
    caja->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    // Both the box and its line edit are watched, since key presses reach whichever of the two has
    // focus.
    caja->installEventFilter(this);
    caja->lineEdit()->installEventFilter(this);
    CmbSearch.append(caja);
    principal->addWidget(caja);

    TreeV = new QTreeView(this);
    // The view reads modelo_, which reads arbol_; both are members, so the destructor detaches the
    // view from them.
    TreeV->setModel(&modelo_);
    TreeV->setHeaderHidden(true);
    TreeV->setUniformRowHeights(true);
    TreeV->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    principal->addWidget(TreeV, 1);

    Frame1 = new QFrame(this);
    auto* botones = new QHBoxLayout(Frame1);
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), Frame1);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), Frame1);
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), Frame1);
    // With auto-default off, none of the buttons becomes the default that Enter in the search box
    // would press.
    for (QPushButton* b : {CmdAceptar, CmdCancelar, CmdNueva})
        b->setAutoDefault(false);
    botones->addWidget(CmdAceptar);
    botones->addStretch(1);
    botones->addWidget(CmdCancelar);
    botones->addStretch(1);
    botones->addWidget(CmdNueva);
    principal->addWidget(Frame1);

    // Every change to the box's text searches again; tryStep keeps an error in Busqueda from
    // leaving the slot.
    connect(caja, &QComboBox::editTextChanged, this,
            [this](const QString& texto) { platform::tryStep([&] { Busqueda(texto); }); });
    connect(CmdAceptar, &QPushButton::clicked, this, &Lib_FrmCons3Tree::Aceptar);
    connect(CmdCancelar, &QPushButton::clicked, this, &Lib_FrmCons3Tree::Cancelar);
    connect(CmdNueva, &QPushButton::clicked, this, &Lib_FrmCons3Tree::NuevaBusqueda);
    // Double-clicking a node accepts it through Aceptar, and an invalid index is ignored.
    connect(TreeV, &QTreeView::doubleClicked, this, [this](const QModelIndex& indice) {
        if (indice.isValid())
            Aceptar();
    });
    // Only the operator's marks: the ones MarcarRama sets are not followed again.
    connect(&modelo_, &ModeloArbol::marcaCambiada, this, &Lib_FrmCons3Tree::MarcarRama);
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() {
    // The children outlive the members: they must not call back into this window while the base
    // class destroys them.
    for (QComboBox* caja : std::as_const(CmbSearch)) {
        caja->removeEventFilter(this);
        caja->lineEdit()->removeEventFilter(this);
        caja->disconnect(this);
    }
    TreeV->disconnect(this);
    modelo_.disconnect(this);
    // The view is a child destroyed after modelo_, so it must stop reading the model before the
    // members go.
    TreeV->setModel(nullptr);
}

// Adds a [relative] column: the greatest IdFamilia that sorts below the row's own and has a
// shorter trimmed length. With families 01 and 0101, row 0101 gets 01 and row 01 gets NULL, which
// ArmarDesdeFilas passes on as no parent.
QString Lib_FrmCons3Tree::SentenciaFamilias() {
    return QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ") +
           QStringLiteral("(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  ") +
           QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
                          "Len(LTrim(RTrim(b.IdFamilia)))) ") +
           QStringLiteral(" ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where "
                          "IdFamilia<>'' ORDER BY IdFamilia");
}

// SentenciaFamilias itself contains this text, so once the family statement is set, later loads
// keep building families.
bool Lib_FrmCons3Tree::esFamilias() const {
    return containsNoCase(sql, QStringLiteral("v_ta_familias"));
}

// Loads only on the first show; Descargar clears cargada_, so the next show loads again.
void Lib_FrmCons3Tree::showEvent(QShowEvent* event) {
    if (!cargada_)
        Cargar();
    QDialog::showEvent(event);
}

void Lib_FrmCons3Tree::Cargar() {
    // Set before the steps, so a load that fails is not retried on every show.
    cargada_ = true;
    const std::vector<platform::Step> pasos{
        [&] {
            Valores.clear();
            quitarNodos();
            // CheckBoxes is read only here, so a change made after loading takes effect on the
            // next Cargar.
            casillas_ = CheckBoxes;
        },
        [&] {
            if (esFamilias())
                ArmarTreeVFamilias();
            else
                ArmarTreeVAutomatico();
        },
    };
    platform::runTrapped(pasos, services::TrampaGestionErrores(QStringLiteral("FORM_LOAD")));
}

void Lib_FrmCons3Tree::quitarNodos() {
    // Ending the reset with the empty flag makes the model report no rows at all, not even the
    // root, until the next build.
    modelo_.Comenzar();
    arbol_.Limpiar();
    modelo_.Terminar(casillas_, true);
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
    armar(true);
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
    armar(false);
}

void Lib_FrmCons3Tree::armar(bool familias) {
    const auto trampa = services::TrampaGestionErrores(etiqueta(familias));
    auto& db = data::gDB();
    ado::Recordset rs;
    Columnas columnas;
    const std::vector<platform::Step> inicio{
        [&] {
            // The family builder replaces whatever statement was set with SentenciaFamilias before
            // opening it.
            if (familias)
                sql = SentenciaFamilias();
        },
        [&] {
            TreeV->setRootIsDecorated(true);
            TreeV->setItemsExpandable(true);
            QString sentencia = sql;
            db.AbrirRecordset(sentencia, rs, &db.gCnn, 0, 1, -1, true);
        },
        [&] {
            // A statement the database refused was already reported by data access and left the
            // recordset closed: the tree keeps its root alone.
            if (rs.State() == 0 || (rs.BOF() && rs.EOF_()))
                return;
            // GetRows gives one vector per column, the shape celda reads.
            columnas = rs.GetRows();
        },
    };
    // When a step is left by an error, no rows are used, so a half-read result never builds nodes;
    // the tree still gets its root.
    if (platform::runTrapped(inicio, trampa) == platform::TrapOutcome::Left)
        columnas.clear();
    // The recordset is closed on every path before the nodes are built.
    rs.closeQuietly();
    ArmarDesdeFilas(columnas, familias);
}

QString Lib_FrmCons3Tree::etiqueta(bool familias) {
    return familias ? QStringLiteral("ArmarTreeVFamilias") : QStringLiteral("ArmarTreeVAutomatico");
}

void Lib_FrmCons3Tree::ArmarDesdeFilas(const std::vector<std::vector<platform::Value>>& columnas,
                                       bool familias) {
    const auto trampa = services::TrampaGestionErrores(etiqueta(familias));
    // The row count comes from the first column; no columns means no rows.
    const std::size_t filas = columnas.empty() ? 0 : columnas.front().size();
    // The view forgets the nodes while they are built and reads them once at the end.
    modelo_.Comenzar();
    arbol_.Limpiar();
    // Room for the root plus one node per row.
    arbol_.Reservar(static_cast<int>(filas) + 1);
    for (std::size_t i = 0; i < filas; ++i) {
        // Each row runs trapped on its own. A missing column in celda, or any other error, reports
        // that row under the builder's label and stops the loop, which keeps the rows already
        // added.
        const std::vector<platform::Step> fila{[&] {
            const QString codigo = util_.ValorNoNulo(celda(columnas, 0, i)).toText();
            const QString descripcion = util_.ValorNoNulo(celda(columnas, 1, i)).toText();
            if (familias) {
                // The third column is the parent family; a NULL there is passed as no parent.
                const platform::Value& relativo = celda(columnas, 2, i);
                arbol_.AgregarFamilia(codigo, descripcion,
                                      relativo.isNull() ? std::nullopt
                                                        : std::optional<QString>(relativo.toText()));
            } else {
                arbol_.AgregarAutomatico(codigo, descripcion);
            }
        }};
        if (platform::runTrapped(fila, trampa) == platform::TrapOutcome::Left)
            break;
    }
    // Ends the reset with every mark unchecked and with this load's check-box mode; only the root
    // is expanded.
    modelo_.Terminar(casillas_);
    TreeV->expand(modelo_.indice(ArbolConsulta::Raiz));
}

QModelIndex Lib_FrmCons3Tree::Nodo(const QString& clave) const {
    return modelo_.indice(arbol_.Indice(clave));
}

QString Lib_FrmCons3Tree::Clave(const QModelIndex& indice) const {
    // An invalid index or one from another model gives -1, and so an empty key.
    const int nodo = modelo_.nodo(indice);
    return nodo < 0 ? QString() : arbol_.Nodos()[static_cast<std::size_t>(nodo)].Key();
}

int Lib_FrmCons3Tree::NodoElegido() const {
    // Selection is single, so the first selected index is the only one.
    const QModelIndexList elegidos = TreeV->selectionModel()->selectedIndexes();
    return elegidos.isEmpty() ? -1 : modelo_.nodo(elegidos.front());
}

bool Lib_FrmCons3Tree::eventFilter(QObject* watched, QEvent* event) {
    // Only box 0 is handled. F5, arrows and page keys are consumed there, so an arrow press only
    // moves focus to the tree and does not move the selection.
    QComboBox* caja = CmbSearch.value(0);
    if (caja && (watched == caja || watched == caja->lineEdit()) && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_F5:
            NuevaCondicion();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            TreeV->setFocus();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Lib_FrmCons3Tree::Busqueda(const QString& texto) {
    // Nodes are scanned in storage order, root first, and the first hit wins. For a node "0101 -
    // Tornillos" the code is "0101" and the description "Tornillos", so typing "tor" selects it
    // unless an earlier node matches.
    const std::vector<ArbolConsulta::Nodo>& nodos = arbol_.Nodos();
    for (std::size_t n = 0; n < nodos.size(); ++n) {
        const QString& nodo = nodos[n].Text;
        const qsizetype guion = nodo.indexOf(u'-');
        // The root ("Consulta...") has no dash: all of its text counts as its code.
        const QString codigo = trimBlanks(guion < 0 ? nodo : nodo.left(guion));
        const QString descripcion = guion < 0 ? QString() : trimBlanks(nodo.mid(guion + 1));
        if (empiezaCon(codigo, texto) || empiezaCon(descripcion, texto)) {
            const QModelIndex indice = modelo_.indice(static_cast<int>(n));
            // ClearAndSelect replaces the previous selection and moves the current index, keeping
            // the single choice that Aceptar reads.
            TreeV->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect);
            TreeV->scrollTo(indice);
            return;
        }
    }
}

void Lib_FrmCons3Tree::NuevaCondicion() {
    // Rebuilds sql as the head before ORDER BY, then the new condition, then the saved ORDER BY
    // tail.
    QComboBox* caja = CmbSearch[0];
    OrdenFinal_.clear();
    caja->setProperty("Tag", QStringLiteral("Descripcion"));
    // The statement is split one place before the position positionNoCase gives: the head goes to
    // SqlSinCola_ and the tail to OrdenFinal_.
    const qsizetype orden = platform::positionNoCase(sql, QStringLiteral("order by"));
    if (containsNoCase(sql, QStringLiteral("order")) && orden > 0) {
        OrdenFinal_ = sql.mid(orden - 1);
        SqlSinCola_ = sql.left(orden - 1);
    } else {
        // Without an ORDER BY the condition joins the whole current statement, as the list
        // window's does.
        SqlSinCola_ = sql;
    }
    // Joined with and when the statement has a where anywhere in it, otherwise with where.
    const QString union_ =
        containsNoCase(sql, QStringLiteral("where")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
    // Apostrophes in the box's text are doubled so they stay inside the quoted pattern: O'Neil
    // becomes like '%O''Neil%'.
    sql = SqlSinCola_ + union_ + QStringLiteral("Descripcion") + QStringLiteral(" like '%") +
          platform::doubleApostrophes(caja->currentText()) + QStringLiteral("%' ") + OrdenFinal_;
    // When the box held text, clearing it fires editTextChanged, so Busqueda runs once more
    // against the old tree before the reload.
    caja->setEditText(QString());
    // SqlSinCola_ ends up holding the whole new statement, which SqlSinCola() returns.
    SqlSinCola_ = sql;
    Cargar();
}

// Unlike Cargar, it neither clears Valores nor rereads CheckBoxes.
void Lib_FrmCons3Tree::NuevaBusqueda() {
    if (esFamilias())
        ArmarTreeVFamilias();
    else
        ArmarTreeVAutomatico();
}

void Lib_FrmCons3Tree::MarcarRama(int nodo) {
    const std::vector<ArbolConsulta::Nodo>& nodos = arbol_.Nodos();
    // Recursive: each child takes its parent's mark, which was just set one level up, so the
    // branch ends with the clicked node's state. Starting at level 1 and stopping past
    // kNivelesMarcados sets the children at levels 1 to 6 below the node and leaves deeper ones as
    // they were.
    const auto bajar = [&](const auto& self, int padre, int nivel) -> void {
        if (nivel > kNivelesMarcados)
            return;
        for (const int hijo : nodos[static_cast<std::size_t>(padre)].Hijos) {
            // setMarca does not emit marcaCambiada, so these changes never call MarcarRama again.
            modelo_.setMarca(hijo, modelo_.marca(padre));
            self(self, hijo, nivel + 1);
        }
    };
    // A node number outside the tree is ignored.
    if (nodo >= 0 && nodo < arbol_.Cantidad())
        bajar(bajar, nodo, 1);
}

std::optional<QString> Lib_FrmCons3Tree::buscar(const QString& tabla, const QString& campo,
                                                const QString& V) const {
    auto& db = data::gDB();
    ado::Recordset rs;
    std::optional<QString> valor;
    // Codes are text: the lookup compares them quoted (value type 8), apostrophes doubled.
    if (db.ExisteEnTabla(tabla, V, campo, &rs, platform::Value::fromInteger(8)))
        valor = util_.ValorNoNulo(rs.Fields(campo).Value()).toText();
    // Closed whether or not the code was found.
    db.CierraRecordset(rs);
    return valor;
}

std::optional<QString> Lib_FrmCons3Tree::valorMarcado(const QString& V) const {
    // Family and CODIGO codes are returned only trimmed, positions are looked up, and any other
    // CampoDevuelto gives nothing for the node.
    if (equalsNoCase(CampoDevuelto, QStringLiteral("IDFAMILIA")) ||
        equalsNoCase(CampoDevuelto, QStringLiteral("CODIGO")))
        return trimBlanks(V);
    if (equalsNoCase(CampoDevuelto, QStringLiteral("IDPOSICION")))
        return buscar(QStringLiteral("MA_POSICIONES"), QStringLiteral("IDPOSICION"), V);
    return std::nullopt;
}

void Lib_FrmCons3Tree::Aceptar() {
    const std::vector<platform::FinalStep> pasos{
        [&] {
            // First step, in check-box mode only: appends each checked node's value. Valores is
            // not cleared here, only by Cargar and Cancelar.
            if (!casillas_)
                return true;
            // The root is no row of the statement: it has no code to give back.
            for (int n = 1; n < arbol_.Cantidad(); ++n) {
                if (modelo_.marca(n) != Qt::Checked)
                    continue;
                // A checked node whose value is not found adds nothing.
                if (auto valor = valorMarcado(arbol_.Nodos()[static_cast<std::size_t>(n)].Codigo))
                    Valores.append(*valor);
            }
            return true;
        },
        [&] {
            // Second step, in single-choice mode only.
            if (casillas_)
                return true;
            const int elegido = NodoElegido();
            if (elegido < 0)
                return false; // nothing chosen: the window stays
            const QString V = arbol_.Nodos()[static_cast<std::size_t>(elegido)].Codigo;
            // Each return field looks the code up in its own table, and a miss stores an empty
            // text; any other CampoDevuelto leaves ValorDevuelto as it was.
            if (equalsNoCase(CampoDevuelto, QStringLiteral("IDFAMILIA"))) {
                ValorDevuelto = platform::Value(
                    buscar(QStringLiteral("@admin_V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"), V)
                        .value_or(QString()));
            } else if (equalsNoCase(CampoDevuelto, QStringLiteral("IDPOSICION"))) {
                ValorDevuelto =
                    platform::Value(buscar(QStringLiteral("MA_POSICIONES"), QStringLiteral("IDPOSICION"), V)
                                        .value_or(QString()));
            } else if (equalsNoCase(CampoDevuelto, QStringLiteral("CODIGO"))) {
                // CODIGO is tried first in TA_CCOSTO, then in MA_CUENTAS.
                std::optional<QString> valor =
                    buscar(QStringLiteral("TA_CCOSTO"), QStringLiteral("CODIGO"), V);
                if (!valor)
                    valor = buscar(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), V);
                ValorDevuelto = platform::Value(valor.value_or(QString()));
            }
            return true;
        },
        [&] {
            // Reached only when the earlier steps returned true.
            hide();
            QDialog::done(QDialog::Accepted);
            return true;
        },
    };
    platform::runTrapped(pasos, services::TrampaGestionErrores(QStringLiteral("CmdAceptar_Click")));
}

void Lib_FrmCons3Tree::Cancelar() {
    // Clears every output, so a caller reading them after a cancel finds no choice.
    ValorDevuelto = platform::Value(QString());
    CmpsDevueltos = nullptr;
    Valores.clear();
    QDialog::done(QDialog::Rejected);
}

// Esc and the close button come here too, so they clear the outputs just as the Cancelar button
// does.
void Lib_FrmCons3Tree::reject() {
    Cancelar();
}

void Lib_FrmCons3Tree::Descargar() {
    // An error while removing the nodes is shown to the operator in a message box; cargada_ is
    // reset either way.
    if (auto error = platform::tryStep([&] { quitarNodos(); }))
        platform::MsgBox(error->Description, platform::Buttons::OK, platform::Icon::Critical,
                         QStringLiteral("Aviso al Operador"));
    cargada_ = false;
}

} // namespace query
