// The operator's side of the list query window: search boxes, new conditions, keys of the list,
// quantities, the shortage report, sorting, focus colours, accept, cancel, marking and the
// launcher of the maintenance programs.
#include "lib_frm_cons3.h"

#include "data/db_dll.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/text_box.h"
#include "platform/text_rules.h"
#include "services/gestion_errores.h"
#include "services/menu_exes.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTimer>

namespace query {

using platform::containsNoCase;
using platform::equalsNoCase;
using platform::trimBlanks;

namespace {

// Formats in fixed notation with the current locale's decimal separator, so 2.5 with one decimal
// shows as "2.5" or "2,5" depending on the locale.
QString formatoCantidad(double numero, int decimales) {
    return QLocale().toString(numero, 'f', decimales);
}

} // namespace

// Search boxes carry the property "indiceBusqueda" and are handled first: focus tint, F5, F12,
// Enter and the moving keys. For every other watched object, a click on the list drops a pending
// search, painting the list starts the background reading, and keys on the list go to
// teclaEnLista.
bool Lib_FrmCons3::eventFilter(QObject* watched, QEvent* event) {
    const QVariant indice = watched->property("indiceBusqueda");
    if (indice.isValid() && watched->isWidgetType()) {
        const int k = indice.toInt();
        // An index with no box gives null here, and the event then gets the default handling.
        QComboBox* caja = CmbSearch.value(k);
        if (!caja)
            return QDialog::eventFilter(watched, event);
        if (event->type() == QEvent::FocusIn) {
            // The last focused box is remembered, so keys typed in the list later go into that
            // column's box.
            IndiceBusqueda_ = static_cast<std::int16_t>(k);
            QPalette paleta = caja->lineEdit()->palette();
            paleta.setColor(QPalette::Base, QColor(0, 255, 255)); // 16776960
            caja->lineEdit()->setPalette(paleta);
        } else if (event->type() == QEvent::FocusOut) {
            QPalette paleta = caja->lineEdit()->palette();
            paleta.setColor(QPalette::Base, QColor(255, 255, 255)); // 16777215
            caja->lineEdit()->setPalette(paleta);
        } else if (event->type() == QEvent::KeyPress) {
            auto* tecla = static_cast<QKeyEvent*>(event);
            switch (tecla->key()) {
            case Qt::Key_F5:
                NuevaCondicion(k);
                return true;
            case Qt::Key_F12:
                InformarFaltante();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Type part of a value, Enter: the row found is accepted, as Enter in the list.
                Aceptar();
                return true;
            case Qt::Key_Down:
            case Qt::Key_Up:
            case Qt::Key_PageDown:
            case Qt::Key_PageUp:
                // The key is consumed: it only hands focus to the list, and the selection does not
                // move with this press.
                ListView1->setFocus();
                return true;
            default:
                break;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress && watched == ListView1->viewport())
        abandonarBusquedaPendiente(); // the clicked row, even the one already current, is taken
    // The list drawn with its first rows: the reading of the rest goes on now.
    if (event->type() == QEvent::Paint && watched == ListView1->viewport() && quedanFilas_ &&
        lector_->remainingTime() != 0)
        lector_->start(0);
    // F12 reports a shortage from any watched control, not only from the search boxes.
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (tecla->key() == Qt::Key_F12) {
            InformarFaltante();
            return true;
        }
        if (watched == ListView1) {
            bool atendida = false;
            // An error from the list's keys is reported and the key still counts as handled, so
            // the list does not act on it too.
            try {
                teclaEnLista(*tecla);
                atendida = tecla->isAccepted();
            } catch (const platform::RuntimeError& error) {
                services::GestionErrores(error, std::nullopt, QStringLiteral("ListView1_KeyDown"));
                atendida = true;
            }
            if (atendida)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// F12 that reaches the dialog itself, outside any watched control.
void Lib_FrmCons3::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12) {
        InformarFaltante();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Marks the event accepted when the list's own handling must not see it.
void Lib_FrmCons3::teclaEnLista(QKeyEvent& event) {
    // Every early return leaves the key accepted. Only the fall-through at the end clears it, so
    // eventFilter passes that key on to the list.
    event.setAccepted(true);
    const int codigo = platform::keyCodeOf(event);
    const bool mayuscula = (platform::shiftStateOf(event) & 1) != 0;
    // A pending search is finished first, so the quantity changes on the row the operator searched
    // for and not on one selected part-way.
    if (UsaCantidades && (codigo == platform::keycode::Insert || codigo == platform::keycode::Delete))
        terminarBusqueda();
    const int fila = filaSeleccionada();
    // With check boxes, this code toggles the mark of the current row. It uses the current index,
    // not filaSeleccionada.
    if (codigo == 32 && CheckBoxes) {
        const int actual = ListView1->currentIndex().row();
        if (actual >= 0)
            modelo_.setMarcada(actual, !modelo_.marcada(actual));
        return;
    }
    if (codigo == platform::keycode::Return) {
        Aceptar();
        return;
    }
    // Shift+Insert asks for a quantity, plain Insert adds one and plain Delete takes one away.
    // Other keys go on to the typing check.
    if (codigo == platform::keycode::Insert && mayuscula && UsaCantidades) {
        pedirCantidad(fila);
        return;
    }
    if (codigo == platform::keycode::Insert && !mayuscula && UsaCantidades) {
        cambiarCantidad(fila, 1);
        return;
    }
    if (codigo == platform::keycode::Delete && !mayuscula && UsaCantidades) {
        cambiarCantidad(fila, -1);
        return;
    }
    // Codes in these ranges, plus 8 and 32, count as typing. The key is added to the search box of
    // the last focused column, or code 8 removes its last character, and focus moves to that box.
    const bool escribible =
        (codigo >= 47 && codigo <= 93) || (codigo >= 97 && codigo <= 125) || codigo == 8 || codigo == 32;
    QComboBox* caja = CmbSearch.value(IndiceBusqueda_);
    if (escribible && caja) {
        QString texto = caja->currentText();
        if (codigo == 8)
            texto.chop(1);
        else if (!event.text().isEmpty())
            texto += event.text();
        else
            texto += QChar(codigo);
        caja->setFocus();
        caja->setEditText(texto);
        return;
    }
    event.setAccepted(false);
}

// Nothing changes when no row is selected or the list has no "**Cantidad**" column. For example, a
// cell "2" with +1 becomes 3 shown with one decimal, and the row is marked. A cell "1" with −1
// reaches 0, so the row is unmarked and the cell becomes "0.00". A cell "3" with −1 becomes 2 and
// its mark stays as it was.
void Lib_FrmCons3::cambiarCantidad(int fila, double delta) {
    const int posicion = IndiceColumna(QStringLiteral("**Cantidad**"));
    if (fila < 0 || posicion < 1)
        return;
    const int columna = posicion - 1;
    const double numero = util_.TextoANumero(modelo_.celda(fila, columna)).toDouble() + delta;
    if (delta < 0 && numero <= 0) {
        modelo_.setMarcada(fila, false);
        modelo_.setCelda(fila, columna, QStringLiteral("0.00"));
        return;
    }
    modelo_.setCelda(fila, columna, formatoCantidad(numero, 1));
    if (delta > 0)
        modelo_.setMarcada(fila, true);
}

// The box opens with the cell's current text. A cancelled box gives empty text, which is converted
// like any answer, and the row is marked whatever number results.
void Lib_FrmCons3::pedirCantidad(int fila) {
    const int posicion = IndiceColumna(QStringLiteral("**Cantidad**"));
    if (fila < 0 || posicion < 1)
        return;
    const int columna = posicion - 1;
    const std::optional<QString> respuesta =
        platform::dialogs().inputBox({QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                      QStringLiteral("Carga de Datos"), modelo_.celda(fila, columna), false});
    const double numero = util_.TextoANumero(respuesta.value_or(QString())).toDouble();
    modelo_.setCelda(fila, columna, formatoCantidad(numero, 2));
    modelo_.setMarcada(fila, true);
}

// Narrows the list by the box's field. The tail of the statement from "order by" or "group by"
// goes to OrdenFinal_, a like-condition is added with " where " or " and ", and the list reloads.
// Example: sql "select a from t order by a", Tag "nombre", typed "ju" gives "select a from t
// where nombre like 'ju%' order by a".
void Lib_FrmCons3::NuevaCondicion(int k) {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    QComboBox* caja = CmbSearch.value(k);
    if (!caja)
        return;
    QString S = sql;
    QString B;
    QString prefijo;
    QString union_;
    platform::runIgnoringErrors({
        [&] {
            OrdenFinal_.clear();
            // When sql has neither clause, the condition is added to SqlActual_ rather than to
            // sql.
            B = SqlActual_;
        },
        [&] {
            // Positions here are 1-based, so 0 means not found and p - 1 cuts just before the
            // clause.
            const qsizetype p = platform::positionNoCase(S, QStringLiteral("order by"));
            if (containsNoCase(S, QStringLiteral("order")) && p > 0) {
                OrdenFinal_ = S.mid(p - 1);
                B = S.left(p - 1);
            }
        },
        [&] {
            // This step runs after the order-by step. When both clauses appear, the cut moves to
            // "group by", and the tail from there keeps any "order by" after it.
            const qsizetype p = platform::positionNoCase(S, QStringLiteral("group by"));
            if (p > 0) {
                const QString cola = S.mid(p - 1);
                if (!trimBlanks(cola).isEmpty())
                    OrdenFinal_ = cola;
                B = S.left(p - 1);
            }
        },
        [&] {
            // "v_ma_articulos." is tested second, so it wins when both prefixes appear. The prefix
            // qualifies the field named in the box's Tag.
            if (containsNoCase(B, QStringLiteral("stk_ma_articulos.")))
                prefijo = QStringLiteral("stk_ma_articulos.");
            if (containsNoCase(B, QStringLiteral("v_ma_articulos.")))
                prefijo = QStringLiteral("v_ma_articulos.");
        },
        [&] {
            union_ = containsNoCase(S, QStringLiteral("where")) ? QStringLiteral(" and ")
                                                                : QStringLiteral(" where ");
        },
        [&] {
            const QString campo = caja->property("Tag").toString();
            // With the LIKE setting, blanks become % and the text may match anywhere, so "ju pe"
            // gives '%ju%pe%'. Otherwise * becomes % in the box itself and the match is at the
            // start, so "ju*pe" gives 'ju%pe%'.
            if (CfgUsaConsultaLIKE) {
                const QString texto =
                    util_.ReemplazarTexto(caja->currentText(), QStringLiteral(" "), QStringLiteral("%"));
                S = B + union_ + prefijo + campo + QStringLiteral(" like '%") +
                    platform::doubleApostrophes(texto) + QStringLiteral("%' ") + OrdenFinal_;
            } else {
                caja->setEditText(
                    util_.Reemplazar(caja->currentText(), QStringLiteral("*"), QStringLiteral("%")));
                S = B + union_ + prefijo + campo + QStringLiteral(" like '") +
                    platform::doubleApostrophes(caja->currentText()) + QStringLiteral("%' ") + OrdenFinal_;
            }
        },
        [&] {
            // The new statement becomes both SqlActual_ and sql, so each F5 narrows the previous
            // result. NuevaBusqueda goes back to SqlOriginal_.
            caja->setEditText(QString());
            SqlActual_ = S;
            sql = S;
            Cargar();
        },
    });
}

// Valores is appended to and never cleared here, so it keeps whatever the caller put in it. With
// no row selected and no check boxes, this returns and the window stays open.
void Lib_FrmCons3::Aceptar() {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    try {
        if (CheckBoxes)
            LeerTodo(); // rows not read yet may be checked too
        else
            terminarBusqueda();
        if (CheckBoxes) {
            if (CampoDevuelto.isEmpty())
                CampoDevuelto = modelo_.encabezados().value(0);
            const int posicion = IndiceColumna(CampoDevuelto);
            for (int fila = 0; fila < modelo_.filas(); ++fila)
                if (modelo_.marcada(fila))
                    Valores.append(celdaEnPosicion(fila, posicion));
        } else {
            const int fila = filaSeleccionada();
            if (fila < 0)
                return;
            QString ultima;
            if (CmpsDevueltos) {
                // A name with no column appends the previous value again. For example,
                // {"codigo","xx"} with codigo "A1" gives "A1", "A1".
                for (const QString& nombre : *CmpsDevueltos) {
                    const int posicion = IndiceColumna(nombre);
                    if (posicion > 0)
                        ultima = celdaEnPosicion(fila, posicion);
                    Valores.append(ultima);
                }
            }
            if (!trimBlanks(CampoDevuelto).isEmpty()) {
                const int posicion = IndiceColumna(CampoDevuelto);
                if (posicion > 0)
                    ultima = celdaEnPosicion(fila, posicion);
            }
            // When CampoDevuelto is blank or has no column, the value returned is the last one
            // taken for CmpsDevueltos, or empty text.
            ValorDevuelto = platform::Value(ultima);
        }
        hide();
        setResult(QDialog::Accepted);
        done(QDialog::Accepted);
    } catch (const platform::RuntimeError& error) {
        services::GestionErrores(error, std::nullopt, QStringLiteral("CmdAceptar_Click"));
    }
}

// Clears what the caller reads back and drops the pointer to the caller's list. The Escape key and
// the close button reach this through reject.
void Lib_FrmCons3::Cancelar() {
    ValorDevuelto = platform::Value(QString());
    CmpsDevueltos = nullptr;
    Valores.clear();
    done(QDialog::Rejected);
}

void Lib_FrmCons3::reject() {
    Cancelar();
}

void Lib_FrmCons3::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
}

void Lib_FrmCons3::Marcar() {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    // Every row is read first, so the inversion also reaches rows not read yet.
    LeerTodo();
    modelo_.invertirMarcas();
}

void Lib_FrmCons3::NuevaBusqueda() {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    platform::runIgnoringErrors({
        [&] { sql = SqlOriginal_; },
        [&] { Cargar(); },
        [&] { CmbSearch[0]->setFocus(); },
    });
}

// Opens the maintenance program for the queried table, matched with letter case ignored. Any other
// table opens "tablas_generales" with the table's name. Clients pass "1" and suppliers "0".
void Lib_FrmCons3::Nuevo() {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    platform::tryStep([&] {
        const QString tabla = trimBlanks(TablaConsulta_);
        QString programa = QStringLiteral("tablas_generales");
        QString parametro = TablaConsulta_;
        auto es = [&](std::initializer_list<const char16_t*> nombres) {
            for (const char16_t* n : nombres)
                if (equalsNoCase(tabla, QString::fromUtf16(n)))
                    return true;
            return false;
        };
        if (es({u"VT_CLIENTES"})) {
            programa = QStringLiteral("clientes_proveedores");
            parametro = QStringLiteral("1");
        } else if (es({u"VT_PROVEEDORES"})) {
            programa = QStringLiteral("clientes_proveedores");
            parametro = QStringLiteral("0");
        } else if (es({u"V_TA_Tecnicos"})) {
            programa = QStringLiteral("tecnicos");
            parametro.clear();
        } else if (es({u"V_TA_VENDEDORES"})) {
            programa = QStringLiteral("vendedores");
            parametro.clear();
        } else if (es({u"V_MA_ARTICULOS", u"VT_MA_ARTICULOS"})) {
            programa = QStringLiteral("articulos");
            parametro.clear();
        }
        std::int32_t proceso = 0;
        services::MenuExes(QStringLiteral("SHELL:") + programa, parametro, proceso);
    });
}

void Lib_FrmCons3::ColumnClick(int columna) {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    LeerTodo();
    // The order flips on each click, whatever the column, and orden_ starts ascending. So the
    // first click sorts descending, and clicking a second column keeps alternating.
    orden_ = orden_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ordenada_ = true;
    modelo_.sort(columna, orden_);
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->header()->setSortIndicator(columna, orden_);
}

// Only for article lists. After a Yes, a row with the current date and time in the locale's short
// format, the code as util_.AjustarDerecha(…, 25) gives it, the trimmed description and the user
// goes into V_MV_FALTANTES.
void Lib_FrmCons3::InformarFaltante() {
    const platform::HeldInput::Command enCurso(entradaEnEspera_);
    if (!EsArticulos_)
        return;
    // A pending search is finished first, so the row reported is the one the operator searched
    // for.
    terminarBusqueda();
    const int fila = filaSeleccionada();
    if (fila < 0)
        return;
    const QString codigo = celdaEnPosicion(fila, IndiceColumna(QStringLiteral("idarticulo")));
    const QString descripcion = celdaEnPosicion(fila, IndiceColumna(QStringLiteral("Descripcion")));
    const int respuesta = platform::MsgBox(
        QStringLiteral("Desea informar el articulo ") + trimBlanks(codigo) + u' ' + trimBlanks(descripcion) +
            QStringLiteral("\r\n") + QStringLiteral("como un faltante de stock?"),
        platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Atención!"));
    if (respuesta != platform::answer::Yes)
        return;
    // The statement goes on the connection the list reads from: the reading ends first.
    LeerTodo();
    auto& db = data::gDB();
    QString sentencia =
        QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values('") +
        platform::doubleApostrophes(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)) +
        QStringLiteral("','") + platform::doubleApostrophes(util_.AjustarDerecha(codigo, 25)) +
        QStringLiteral("','") + platform::doubleApostrophes(trimBlanks(descripcion)) + QStringLiteral("','") +
        platform::doubleApostrophes(db.gUsuario) + QStringLiteral("')");
    db.EjecutaConsultaSQL(sentencia);
}

} // namespace query
