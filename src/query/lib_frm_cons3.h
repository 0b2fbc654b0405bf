#pragma once

#include "modelo_consulta.h"

#include "ado/recordset.h"
#include "commonlib/utilidades.h"
#include "platform/held_input.h"
#include "platform/value.h"

#include <QDialog>
#include <QHeaderView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <cstdint>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace query {

// The rows of the list window shown as a report list: whole rows selected, no grid, no row
// numbers, the column headers on top. A table view places any row at once, where a tree view
// looks through its rows one by one: a search that jumps across a million rows costs as much as
// one that moves to the next.
class ListaConsulta : public QTableView {
public:
    using QTableView::QTableView;
    QHeaderView* header() const { return horizontalHeader(); }
};

// The list query window "Consulta...": one column per field of the statement, a search box above
// each column, the rows of the statement in a list (a model over the rows read). The engine sets
// the public members, loads it, shows it modally and reads the results back.
//
// Loading reads the first rows at once and the rest a slice at a time while the window waits for
// the operator, so a list of a million rows is on screen as soon as one of a thousand. Whatever
// needs every row (sorting, marking all, accepting checked rows, a search that has not found its
// row yet) finishes the reading first, so the operator sees the same results as with every row
// read before the window opened.
class Lib_FrmCons3 : public QDialog {
    Q_OBJECT

public:
    explicit Lib_FrmCons3(QWidget* parent = nullptr);
    ~Lib_FrmCons3() override;

    // Controls.
    QLabel* Label1;
    QPushButton* CmdNuevo;
    QWidget* picFields;
    QList<QComboBox*> CmbSearch;
    ListaConsulta* ListView1;
    QFrame* Frame1;
    QPushButton* CmdTodos;
    QPushButton* CmdAceptar;
    QPushButton* CmdCancelar;
    QPushButton* CmdNueva;

    // Public members, set before the window is shown and read after it closes.
    platform::Value StkNivel1;
    platform::Value StkNivel2;
    platform::Value StkNivel3;
    platform::Value StkNivel4;
    QString MuestraStock;
    QString sql;
    QString CampoDevuelto;
    QStringList* CmpsDevueltos = nullptr; // the caller's list, or null
    bool CheckBoxes = false;
    QString gConnString;
    platform::Value ValorDevuelto;
    QString FiltroInicial;
    QString CampoBusqueda;
    bool OrdenarPorLwv = false;
    QStringList Valores;
    QStringList Cantidades;
    bool UsaCantidades = false;
    QString ValoresDefault;
    bool CfgUsaConsultaLIKE = false;
    bool GrabarCfg = false;
    bool UsarUDBC = false;

    // Loading: runs the statement and fills columns and rows. The first show loads too.
    void Cargar();
    bool cargada() const { return cargada_; }
    // Unloading: stores the column widths (when GrabarCfg) and removes every row.
    void Descargar();

    void Encolumnar();
    // Reads the first rows of the open recordset into the list; the rest follows in slices while
    // the window waits for events (LeerTodo reads them at once).
    void Leer(std::int32_t Cdesde = 0, std::int32_t Cuantas = 0);
    // Reads every row not read yet and finishes a search still looking for its row.
    void LeerTodo();
    // Rows of the statement not read yet.
    bool QuedanFilas() const { return quedanFilas_; }
    void CalcularAncho();
    // 1-based index of the first row whose cell (row text for Clave below 1) starts with
    // QueValor, letter case ignored; the row is selected and scrolled into view. 0 when none.
    std::int32_t Busqueda(std::int32_t Clave, const QString& QueValor);
    // 1-based position of the first column whose trimmed header is Columna, 0 when none.
    std::int16_t IndiceColumna(const QString& Columna) const;
    void LeerAnchosColumnas();
    void GrabaAnchosColumnas();

    // The operator's side.
    void NuevaCondicion(int k);
    void Aceptar();
    void Cancelar();
    void Marcar();
    void NuevaBusqueda();
    void Nuevo();
    void ColumnClick(int columna);
    void InformarFaltante();

    // Picker rows (one column): text and check mark.
    void AgregarFila(const QString& texto, bool marcada);
    // Sets one column with this header in place of every column.
    void UnaColumna(const QString& encabezado);
    // A width in twips as pixels of this window's screen, and back.
    int aPixeles(double twips) const;
    double aTwips(int pixeles) const;

    // Read-only views for the engine and tests.
    ModeloConsulta& modelo() { return modelo_; }
    QString TablaConsulta() const { return TablaConsulta_; }
    QString SqlActual() const { return SqlActual_; }
    QString SqlOriginal() const { return SqlOriginal_; }
    std::int32_t FilasLeidas() const { return FilasLeidas_; }
    std::int16_t IndiceBusqueda() const { return IndiceBusqueda_; }
    bool EsArticulos() const { return EsArticulos_; }
    // The selected row (0-based) or -1.
    int filaSeleccionada() const;
    // The text of a row at a 1-based column position (1: the row's own text).
    QString celdaEnPosicion(int fila, int posicion) const;
    // The path of the widths file "CONSULTASLEN.DVN" in the application folder.
    static QString ArchivoAnchos();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int resultado) override;

private:
    QComboBox* crearCaja(int indice);
    void alinearBusqueda();
    void teclaEnLista(QKeyEvent& event);
    void cambiarCantidad(int fila, double delta);
    void pedirCantidad(int fila);
    QColor colorDe(const platform::Value& nivel) const;
    void ajustarColumna(int columna, int pixeles);
    // Reads up to `cuantas` rows; closes the recordset when none remain.
    void leerBloque(long cuantas);
    // The check mark and the stock colour of row r of a block read.
    ModeloConsulta::Marca marcaDeFila(const std::vector<std::vector<platform::Value>>& columnas,
                                      std::size_t r, bool marcar) const;
    void leerEnSegundoPlano();
    // Stops reading and closes the recordset (rows read stay).
    void detenerLectura();
    // A search that found nothing in the rows read goes on over the rows read since.
    void seguirBusqueda();
    // Reads on until a search still looking for its row finds it or the rows end, so what acts
    // on the selected row acts on the row the operator asked for.
    void terminarBusqueda();
    void seleccionar(int fila);
    void abandonarBusquedaPendiente();
    // Widens each column not sized by the widths file to its header and its widest shown value,
    // and leaves its search box room to show what is typed.
    void ajustarAnchosMinimos();

    ModeloConsulta modelo_;
    commonlib::Utilidades util_;
    ado::Recordset rsConsulta;
    bool cargada_ = false;
    bool EsArticulos_ = false;
    std::int16_t IndiceBusqueda_ = 0;
    QString SqlActual_;
    QString SqlOriginal_;
    QString OrdenFinal_;
    QString TablaConsulta_;
    std::int32_t FilasLeidas_ = 0;
    bool ordenada_ = false;

    // What the reading needs from the fields, found once per statement.
    struct Lectura {
        long total = 0;
        long puntoPedido = -1;
        long stock = -1;
        long devuelto = -1;
        bool colorear = false;
        bool marcaAncho = false;
    } lectura_;
    bool quedanFilas_ = false;
    QTimer* lector_ = nullptr;
    QTimer* anchos_ = nullptr;
    // The last search: no row before `libreHasta` matches `texto` in `columna`; `encontrada`
    // when the row at `libreHasta` does. Valid until the rows change order or text.
    struct UltimaBusqueda {
        bool valida = false;
        int columna = 0;
        QString texto;
        int libreHasta = 0;
        bool encontrada = false;
    } ultima_;
    std::vector<bool> anchoAutomatico_;
    bool ajustandoAnchos_ = false;
    Qt::SortOrder orden_ = Qt::AscendingOrder;
    // A selection made by a search, not by the operator.
    bool seleccionando_ = false;
    // Keys and clicks that come while a command of the list runs wait for it.
    platform::HeldInput entradaEnEspera_{*this};
};

} // namespace query
