/*
 * Implements the shared pick-list engine. ConsultaSearch turns its input into one statement
 * through ArmarSentencia, which picks the caller's SELECT, a record from the mask file, a column
 * list read from one row of the table, or the bare name. It then shows the list or tree window
 * modally, copies ValorDevuelto, Valores and Cantidades back, and clears CampoDevuelto and the
 * caller's returned-column list. CheckOpciones, MenuOpciones and ConsultaDesdeArchivo reuse the
 * list window as a one-column selector through PrepararSelector and MostrarSelector. One engine
 * lives behind gConsulta, so settings such as CampoDevuelto or Checks made before a call carry
 * into it.
 */
#include "lib_cls_cons3.h"

#include "consulta_por_tabla.h"
#include "lib_frm_cons3.h"
#include "lib_frm_cons3_tree.h"

#include "data/db_dll.h"
#include "platform/error_styles.h"
#include "platform/files.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"
#include "services/configuracion.h"
#include "services/servicios.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include <cmath>
#include <memory>

namespace query {

using platform::containsNoCase;
using platform::equalsNoCase;
using platform::trimBlanks;

namespace {

// The configured text when there is one, otherwise the long 0.
platform::Value colorDeConfiguracion(const QString& clave) {
    const QString valor = services::Cfg(clave);
    if (valor.isEmpty())
        return platform::Value::fromLong(0);
    return platform::Value(valor);
}

// Screen width in the window's twips; without a primary screen it falls back to 1024 * 15 = 15360.
int anchoPantallaTwips(const Lib_FrmCons3& ventana) {
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    return pantalla ? static_cast<int>(ventana.aTwips(pantalla->geometry().width())) : 1024 * 15;
}

} // namespace

// These settings are read here only, when the shared engine is first built, so later changes to
// the keys are not reread. UsarLike is true only for "SI" in any letter case.
Lib_ClsCons3::Lib_ClsCons3() {
    StkNivel1 = colorDeConfiguracion(QStringLiteral("Stk_Nivel1"));
    StkNivel2 = colorDeConfiguracion(QStringLiteral("Stk_Nivel2"));
    StkNivel3 = colorDeConfiguracion(QStringLiteral("Stk_Nivel3"));
    StkNivel4 = colorDeConfiguracion(QStringLiteral("Stk_Nivel4"));
    MuestraStock = services::Cfg(QStringLiteral("MostrarStockenConsultas"));
    UsarLike = equalsNoCase(services::Cfg(QStringLiteral("UsaConsultaLike")), QStringLiteral("SI"));
}

Lib_ClsCons3::~Lib_ClsCons3() = default;

// Examples: "500" gives 500; a blank or "0" gives 0 and so 1000; a value of 2147483647 or more in
// size is left at 0 and also gives 1000. A negative number is kept as it is.
std::int32_t Lib_ClsCons3::CalcularLimite() const {
    // Val of the key: the leading number, rounded; a blank answer or a text that is no number is 0.
    const double valor = platform::leadingNumber(services::Cfg(QStringLiteral("TopConsArt")));
    std::int32_t limite = 0;
    if (std::abs(valor) < 2147483647.0)
        limite = platform::toInteger32(valor);
    return limite == 0 ? 1000 : limite;
}

// The steps run in order: the extra condition is wrapped, LimiteFilas is refreshed, then the
// source is chosen. Where is the caller's string and keeps the wrapping and any WHERE added here.
// Only the mask source can give nullopt, through SentenciaMascara.
std::optional<QString> Lib_ClsCons3::ArmarSentencia(QString sql, QString& CampoBusqueda, QString& Where,
                                                    const QString& SentenciaOpcional) {
    // 1. The extra condition between parentheses.
    platform::tryStep([&] {
        const QString recortado = trimBlanks(Where);
        // A trimmed Where of two or more characters not starting with "(" is wrapped, so "a=1"
        // becomes " (a=1) ". A single character, or a condition already opening with a
        // parenthesis, is left as it is.
        if (recortado.size() > 1 && !recortado.startsWith(u'('))
            Where = QStringLiteral(" (") + Where + QStringLiteral(") ");
    });
    // 2. The row limit.
    platform::tryStep([&] { LimiteFilas = CalcularLimite(); });

    // 3. The source.
    enum class Fuente { Llamador, Automatica, Mascara, Nombre };
    // Automatica is the default. It stays when masks are off, and when the mask file exists but
    // holds no record for the name.
    Fuente fuente = Fuente::Automatica;
    platform::tryStep([&] {
        // Any "SELECT" in the text, letter case ignored, marks a caller statement. The view name
        // is swapped for its VT_ form, and a non-blank Where is appended with " WHERE " in front
        // unless it already contains WHERE: "select * from X" with "a=1" becomes "select * from X
        // WHERE  (a=1) ".
        if (containsNoCase(sql, QStringLiteral("SELECT"))) {
            fuente = Fuente::Llamador;
            if (containsNoCase(sql, QStringLiteral("V_MA_ARTICULOS")))
                sql = util_.ReemplazarTexto(sql, QStringLiteral("V_MA_ARTICULOS"),
                                            QStringLiteral("VT_MA_ARTICULOS"));
            if (!trimBlanks(Where).isEmpty()) {
                if (!containsNoCase(Where, QStringLiteral("WHERE")))
                    Where = QStringLiteral(" WHERE ") + Where;
                sql += Where;
            }
        } else if (gUsarMascarasConsultas) {
            const QString ruta = platform::resolveCaseBlind(gRutaMascaraConsultas);
            const QFileInfo info(ruta);
            // A missing mask file sends the bare name back as the statement.
            if (!info.exists() || !info.isFile()) {
                fuente = Fuente::Nombre;
            } else if (auto registro = BuscarMascara(ruta, sql)) {
                // The found record is kept in BufferMascara for SentenciaMascara to read.
                BufferMascara = *registro;
                fuente = Fuente::Mascara;
            }
        }
    });

    switch (fuente) {
    case Fuente::Llamador:
    case Fuente::Nombre:
        return sql;
    case Fuente::Automatica:
        return SentenciaAutomatica(sql, CampoBusqueda, Where, SentenciaOpcional);
    case Fuente::Mascara:
        break;
    }
    return SentenciaMascara(CampoBusqueda, Where);
}

QString Lib_ClsCons3::SentenciaAutomatica(const QString& N, QString& CampoBusqueda, const QString& Where,
                                          const QString& SentenciaOpcional) {
    // A non-empty SentenciaOpcional is returned as it stands, without touching CampoBusqueda.
    if (!SentenciaOpcional.isEmpty())
        return SentenciaOpcional;

    QString L;
    struct ListaFija {
        const char16_t* nombre;
        const char16_t* lista;
        const char16_t* busqueda;
    };
    // Three views have fixed column lists and search fields. Each list ends in a comma, as the
    // built one does, for the chop below.
    static constexpr ListaFija fijas[] = {
        {u"V_TA_Unidad", u"Descripcion,IdUnidad,", u"IdUnidad"},
        {u"V_TA_DEPOSITO", u"Descripcion,Unidad,IdDeposito,", u"IdDeposito"},
        {u"V_TA_STATUS", u"Descripcion,Tipo,CodigoEstado,", u"CodigoEstado"},
    };
    bool fija = false;
    for (const ListaFija& f : fijas) {
        if (equalsNoCase(N, QString::fromUtf16(f.nombre))) {
            L = QString::fromUtf16(f.lista);
            CampoBusqueda = QString::fromUtf16(f.busqueda);
            fija = true;
            break;
        }
    }

    if (!fija) {
        platform::tryStep([&] {
            ado::Recordset rs;
            QString consulta = QStringLiteral("select top 1 * from ") + N;
            auto& db = data::gDB();
            // Only one row is fetched; its column names are all that is read.
            db.AbrirRecordset(consulta, rs, nullptr, 0, 1, -1, true);
            // These two views keep their ID and time-stamp columns; every other source skips them.
            const bool conservaId = equalsNoCase(N, QStringLiteral("v_mv_mutuales")) ||
                                    equalsNoCase(N, QStringLiteral("V_MV_TROPA_STOCK"));
            platform::tryStep([&] {
                // A closed recordset (state 0) leaves L empty.
                if (rs.State() == 0)
                    return;
                const ado::Fields campos = rs.Fields();
                for (long i = 0; i < campos.Count(); ++i) {
                    const QString nombre = campos.Item(i).Name();
                    const bool sello = equalsNoCase(nombre, QStringLiteral("ID")) ||
                                       equalsNoCase(nombre, QStringLiteral("FECHAHORA_MODIFICACION")) ||
                                       equalsNoCase(nombre, QStringLiteral("FECHAHORA_GRABACION"));
                    const bool descriptivo = equalsNoCase(nombre, QStringLiteral("DESCRIPCION")) ||
                                             equalsNoCase(nombre, QStringLiteral("NOMBRE")) ||
                                             equalsNoCase(nombre, QStringLiteral("DETALLE"));
                    if (sello && !conservaId)
                        continue;
                    // Each column is put in front of the list, so the statement shows the columns
                    // in reverse order. A descriptive or kept stamp column becomes the search
                    // field, with the last one seen winning; any other column does so only when it
                    // is the first kept. Columns Codigo, Descripcion, ID give
                    // "Descripcion,Codigo," with the search field Descripcion.
                    if (descriptivo || sello) {
                        L = nombre + u',' + L;
                        CampoBusqueda = nombre;
                    } else {
                        const bool vacia = trimBlanks(L).isEmpty();
                        L = nombre + u',' + L;
                        if (vacia)
                            CampoBusqueda = nombre;
                    }
                }
            });
            db.CierraRecordset(rs);
        });
    }

    // No columns gives " * "; otherwise the trailing comma is dropped.
    if (trimBlanks(L).isEmpty())
        L = QStringLiteral(" * ");
    else
        L.chop(1);
    // C starts with a space, and WHERE is added only when Where is not blank. V_TA_Unidad with an
    // empty Where and LimiteFilas 1000 gives "SELECT TOP 1000 Descripcion,IdUnidad FROM
    // V_TA_Unidad  ORDER BY IdUnidad".
    const QString C = u' ' + Where;
    QString sentencia = QStringLiteral("SELECT TOP ") + QString::number(LimiteFilas) + u' ' + L +
                        QStringLiteral(" FROM ") + N;
    if (!trimBlanks(C).isEmpty())
        sentencia += QStringLiteral(" WHERE ");
    sentencia += C + QStringLiteral(" ORDER BY ") + CampoBusqueda;
    return sentencia;
}

std::optional<QString> Lib_ClsCons3::SentenciaMascara(QString& CampoBusqueda, const QString& Where) {
    // The mask record gives the source, the column list and a filter. Its columns are separated by
    // "|", and one leading and one trailing comma are removed, so "|Codigo|Razon_Social|" gives
    // "Codigo,Razon_Social".
    QString O = TextoDeCampo(BufferMascara.Origen);
    QString L =
        trimBlanks(util_.Reemplazar(BufferMascara.ListaCampos, QStringLiteral("|"), QStringLiteral(",")));
    if (L.startsWith(u','))
        L.remove(0, 1);
    if (L.endsWith(u','))
        L.chop(1);
    if (trimBlanks(L).isEmpty())
        L = QStringLiteral("*");
    // Without a search field the first column is used. A one-column list, "*" included, has no
    // comma, so the query stops with a message.
    if (CampoBusqueda.isEmpty()) {
        const qsizetype coma = L.indexOf(u',');
        if (coma < 0) {
            platform::MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"),
                             platform::Buttons::OK, platform::Icon::Information,
                             QStringLiteral("Aviso al operador"));
            return std::nullopt;
        }
        CampoBusqueda = L.left(coma);
    }
    QString C = TextoDeCampo(BufferMascara.Filtro);
    // The caller's Where is used only when the record has no filter of its own.
    if (trimBlanks(C).isEmpty() && !trimBlanks(Where).isEmpty())
        C = Where;
    // When neither the record nor the caller gave a filter, the customer and supplier views take
    // Dada_De_Baja = 0. The articles view, renamed to its VT_ form, takes SUSPENDIDO = 0.
    if (equalsNoCase(O, QStringLiteral("VT_PROVEEDORES")) || equalsNoCase(O, QStringLiteral("VT_CLIENTES"))) {
        if (trimBlanks(C).isEmpty())
            C = QStringLiteral("Dada_De_Baja = 0");
    } else if (equalsNoCase(O, QStringLiteral("V_MA_ARTICULOS"))) {
        O = QStringLiteral("VT_MA_ARTICULOS");
        if (trimBlanks(C).isEmpty())
            C = QStringLiteral("SUSPENDIDO = 0");
    }
    QString sentencia = QStringLiteral("SELECT TOP ") + QString::number(LimiteFilas) + u' ' + L +
                        QStringLiteral(" FROM ") + O + QStringLiteral("  with(nolock) ");
    if (!trimBlanks(C).isEmpty())
        sentencia += QStringLiteral(" WHERE ");
    sentencia += C;
    if (!CampoBusqueda.isEmpty())
        sentencia += QStringLiteral(" ORDER BY ") + CampoBusqueda;
    return sentencia;
}

void Lib_ClsCons3::ConsultaSearch(QString sql, QStringList* CmpsDevueltosArg, const QString& Clave,
                                  QString* CampoBusquedaArg, QString* WhereArg,
                                  const QString& SentenciaOpcional, bool TreeView,
                                  const QString& ValoresDefault) {
    // Null CampoBusquedaArg or WhereArg are replaced by these locals, so callers may omit them;
    // given ones receive the search field and the wrapped condition.
    QString campoLocal;
    QString whereLocal;
    QString& CampoBusqueda = CampoBusquedaArg ? *CampoBusquedaArg : campoLocal;
    QString& Where = WhereArg ? *WhereArg : whereLocal;

    const std::optional<QString> sentencia = ArmarSentencia(sql, CampoBusqueda, Where, SentenciaOpcional);
    if (!sentencia)
        return; // the mask needs configuring: nothing shown, nothing reset
    sql = *sentencia;

    // 6. The window.
    std::unique_ptr<Lib_FrmCons3> ventana;
    std::unique_ptr<Lib_FrmCons3Tree> arbol;
    // Only one of the two windows is built, chosen by TreeView. Its results end up in
    // ValorDevuelto and Valores, plus Cantidades for the list.
    if (TreeView) {
        platform::tryStep([&] {
            arbol = std::make_unique<Lib_FrmCons3Tree>();
            MostrarArbol(*arbol, sql);
        });
    } else {
        platform::tryStep([&] {
            ventana = std::make_unique<Lib_FrmCons3>();
            MostrarLista(*ventana, sql, CmpsDevueltosArg, Clave, CampoBusqueda, ValoresDefault);
        });
    }

    // 7. Clean up.
    CampoDevuelto.clear();
    // CampoDevuelto and the caller's returned-column list are cleared after every shown query, so
    // both must be set again before the next call.
    if (CmpsDevueltosArg)
        CmpsDevueltosArg->clear();
    if (ventana) {
        // The window's pointer into the caller's list is dropped before Descargar and before the
        // window is destroyed.
        platform::runIgnoringErrors({
            [&] { ventana->Valores.clear(); },
            [&] { ventana->Cantidades.clear(); },
            [&] { ventana->CmpsDevueltos = nullptr; },
            [&] { ventana->Descargar(); },
        });
        ventana.reset();
    }
    if (arbol) {
        platform::tryStep([&] { arbol->Descargar(); });
        arbol.reset();
    }
}

// The tree window takes the statement, the returned field and the checkbox setting, and its value
// and list are copied back after the modal run. Checks goes back to false, so checkboxes must be
// requested again for each call.
void Lib_ClsCons3::MostrarArbol(Lib_FrmCons3Tree& arbol, const QString& sql) {
    arbol.sql = sql;
    arbol.CampoDevuelto = CampoDevuelto;
    arbol.CheckBoxes = Checks;
    Valores.clear();
    arbol.Cargar();
    platform::dialogs().showModal(arbol);
    ValorDevuelto = arbol.ValorDevuelto;
    Valores = arbol.Valores;
    Checks = false;
}

void Lib_ClsCons3::MostrarLista(Lib_FrmCons3& ventana, const QString& sql, QStringList* CmpsDevueltosArg,
                                const QString& Clave, const QString& CampoBusqueda,
                                const QString& ValoresDefault) {
    ventana.StkNivel1 = StkNivel1;
    ventana.StkNivel2 = StkNivel2;
    ventana.StkNivel3 = StkNivel3;
    ventana.StkNivel4 = StkNivel4;
    ventana.MuestraStock = MuestraStock;
    ventana.CfgUsaConsultaLIKE = UsarLike;
    // The window sorts by itself only when the statement carries no ORDER BY.
    ventana.OrdenarPorLwv = !containsNoCase(sql, QStringLiteral("ORDER BY"));
    ventana.FiltroInicial = Clave;
    ventana.CampoBusqueda = CampoBusqueda;
    // The connection text is taken from the database object the first time it is needed and reused
    // after.
    if (gConnString.isEmpty())
        gConnString = data::gDB().gConnString;
    ventana.sql = sql;
    ventana.gConnString = gConnString;
    ventana.CampoDevuelto = CampoDevuelto;
    ventana.CheckBoxes = Checks;
    ventana.UsaCantidades = UsaCantidades;
    ventana.ValoresDefault = ValoresDefault;
    Valores.clear();
    Cantidades.clear();
    // The window gets the caller's returned-column list through this pointer, which ConsultaSearch
    // nulls after the run.
    ventana.CmpsDevueltos = CmpsDevueltosArg;
    ventana.Valores.clear();
    ventana.Cantidades.clear();

    ventana.Cargar();
    // With checkboxes, LeerTodo runs and every row is unmarked before the window is shown.
    if (Checks) {
        ventana.LeerTodo();
        ventana.modelo().desmarcarTodas();
    }
    platform::dialogs().showModal(ventana);

    // As with the tree, Checks is reset and the results are copied back once the modal run ends.
    Checks = false;
    Valores = ventana.Valores;
    Cantidades = ventana.Cantidades;
    ValorDevuelto = ventana.ValorDevuelto;
    ventana.CampoDevuelto.clear();
}

// sql is cleared before Cargar, and cleared again after it along with the connection text, so the
// selector holds no statement and its rows come only from AgregarFila. CampoDevuelto and the
// single column both take the title.
void Lib_ClsCons3::PrepararSelector(Lib_FrmCons3& ventana, const QString& Titulo, bool marcas) {
    ventana.sql.clear();
    ventana.Cargar();
    ventana.setWindowTitle(Titulo);
    ventana.CmdNueva->setVisible(false);
    ventana.OrdenarPorLwv = true;
    ventana.sql.clear();
    ventana.gConnString.clear();
    ventana.CampoDevuelto = Titulo;
    ventana.CheckBoxes = marcas;
    ventana.modelo().setCasillas(marcas);
    ventana.UnaColumna(Titulo);
}

// The width is 120 twips per character of the longest text, capped at the screen width: 20
// characters give 2400 twips. Column 0 is made 40 units narrower than the window in aPixeles
// units.
void Lib_ClsCons3::MostrarSelector(Lib_FrmCons3& ventana, int largo) {
    const int pantalla = anchoPantallaTwips(ventana);
    const double ancho = largo * 120.0 < pantalla ? largo * 120.0 : pantalla;
    ventana.resize(ventana.aPixeles(ancho), ventana.height());
    ventana.ListView1->header()->resizeSection(0, ventana.aPixeles(ancho) - 40);
    ventana.update();
    platform::dialogs().showModal(ventana);
}

// Each option's first character is its mark: "1Rojo" becomes the checked row "Rojo" and "0Azul"
// the unchecked row "Azul". The width counts the whole option. The choice comes back in Valores,
// and the returned text is always empty.
QString Lib_ClsCons3::CheckOpciones(const QString& Titulo, const QStringList&,
                                    const QList<platform::Value>& Opc) {
    platform::runIgnoringErrors({[&] {
        Lib_FrmCons3 ventana;
        PrepararSelector(ventana, Titulo, true);
        int largo = static_cast<int>(Titulo.size());
        for (const platform::Value& opcion : Opc) {
            const QString texto = opcion.toText();
            ventana.AgregarFila(texto.mid(1), texto.left(1) == QStringLiteral("1"));
            largo = std::max(largo, static_cast<int>(texto.size()));
        }
        MostrarSelector(ventana, largo);
        Valores = ventana.Valores;
        ventana.Descargar();
    }});
    return {};
}

// Options are shown as they are. resultado takes the chosen row's text and stays empty if the run
// does not reach that copy.
QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const QList<platform::Value>& Opc) {
    QString resultado;
    platform::runIgnoringErrors({[&] {
        Lib_FrmCons3 ventana;
        PrepararSelector(ventana, Titulo, false);
        int largo = static_cast<int>(Titulo.size());
        for (const platform::Value& opcion : Opc) {
            const QString texto = opcion.toText();
            ventana.AgregarFila(texto, false);
            largo = std::max(largo, static_cast<int>(texto.size()));
        }
        MostrarSelector(ventana, largo);
        resultado = ventana.ValorDevuelto.toText();
        ventana.Descargar();
    }});
    return resultado;
}

// A missing file is reported and gives an empty result; otherwise each line of the file becomes
// one row.
QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QString&) {
    if (!services::ExisteArchivo(QueArchivo)) {
        platform::MsgBox(QStringLiteral("No existe el archivo ") + QueArchivo +
                             QStringLiteral(" que desea consultar consulta "),
                         platform::Buttons::OK, platform::Icon::None, QString());
        return {};
    }
    QString resultado;
    platform::runIgnoringErrors({[&] {
        Lib_FrmCons3 ventana;
        PrepararSelector(ventana, Titulo, false);
        int largo = static_cast<int>(Titulo.size());
        platform::tryStep([&] {
            const QStringList lineas = platform::readTextLines(QueArchivo);
            for (const QString& linea : lineas) {
                ventana.AgregarFila(linea, false);
                largo = std::max(largo, static_cast<int>(linea.size()));
            }
        });
        MostrarSelector(ventana, largo);
        resultado = ventana.ValorDevuelto.toText();
        ventana.Descargar();
    }});
    return resultado;
}

// Built on the first call and then shared by every caller.
Lib_ClsCons3& gConsulta() {
    static Lib_ClsCons3 consulta;
    return consulta;
}

// Every call switches masks on and points them at the data file CONSULTAS.DVN, whose path
// ArmarSentencia later resolves ignoring letter case. "brelkato" goes straight to the engine and
// returns the given field, or "codigo". Any other table goes through ConsultaPorTabla on the
// direct path with no condition. Both paths return a text, never nullopt.
std::optional<QString> ConsultarTabla(const QString& tabla, const QString& campoDevuelto) {
    Lib_ClsCons3& motor = gConsulta();
    motor.gUsarMascarasConsultas = true;
    motor.gRutaMascaraConsultas = platform::dataFile(QStringLiteral("CONSULTAS.DVN"));
    if (equalsNoCase(tabla, QStringLiteral("brelkato"))) {
        motor.CampoDevuelto = campoDevuelto.isEmpty() ? QStringLiteral("codigo") : campoDevuelto;
        motor.ConsultaSearch(QStringLiteral("brelkato"));
        return motor.ValorDevuelto.toText();
    }
    QString nombre = tabla;
    QString campos;
    QString clave;
    QString extra;
    ConsultaPorTabla(nombre, campos, clave, extra, true, QString());
    return clave;
}

} // namespace query
