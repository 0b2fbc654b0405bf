#pragma once

#include "arbol_consulta.h"
#include "modelo_arbol.h"

#include "commonlib/utilidades.h"
#include "platform/value.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QPushButton;
class QTreeView;

namespace query {

// The tree query window "Consulta...": hierarchical codes as a tree under the root "Consulta...",
// each node showing its code, " - " and its description. Product families take their parent from
// the database; any other statement hangs each code under the longest code that begins it. The
// operator picks one node (or checks several) and the window returns the chosen codes, looked up
// again in the table they belong to. The engine sets the public members, loads it, shows it
// modally and reads the results back.
class Lib_FrmCons3Tree : public QDialog {
    Q_OBJECT

public:
    explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);
    ~Lib_FrmCons3Tree() override;

    // Controls.
    QTreeView* TreeV;
    QList<QComboBox*> CmbSearch; // only box 0
    QFrame* Frame1;
    QPushButton* CmdAceptar;
    QPushButton* CmdCancelar;
    QPushButton* CmdNueva;

    // Public members, set before the window is shown and read after it closes.
    QString sql;
    QString CampoDevuelto;
    bool CheckBoxes = false;
    platform::Value ValorDevuelto;
    QStringList Valores;
    // Kept for the callers of the list window's members; nothing here reads them.
    QStringList* CmpsDevueltos = nullptr;
    QString gConnString;
    QString FiltroInicial;
    QString CampoBusqueda;
    bool OrdenarPorLwv = false;
    QStringList Cantidades;
    bool UsaCantidades = false;

    // Loading: builds the tree from `sql` (the family tree when it names "v_ta_familias"). The
    // first show loads too.
    void Cargar();
    bool cargada() const { return cargada_; }
    // Unloading: removes every node.
    void Descargar();

    void ArmarTreeVFamilias();
    void ArmarTreeVAutomatico();
    // The second half of both builders: the tree made from rows already read, one vector per
    // column (code, description and, for the families, the parent family). A row that fails goes
    // to the error handler with the builder's label.
    void ArmarDesdeFilas(const std::vector<std::vector<platform::Value>>& columnas, bool familias);

    // The operator's side.
    // Selects the first node, in node order, whose code or description starts with the text.
    void Busqueda(const QString& texto);
    // F5 in the search box: a condition on Descripcion that contains the box's text.
    void NuevaCondicion();
    void NuevaBusqueda();
    void Aceptar();
    void Cancelar();
    // Every node below `nodo`, down to six levels, takes the checked state of its own parent.
    void MarcarRama(int nodo);

    // Read-only views for the engine and tests.
    const ArbolConsulta& arbol() const { return arbol_; }
    ModeloArbol& modelo() { return modelo_; }
    const ModeloArbol& modelo() const { return modelo_; }
    // The index of the node with that key (letter case ignored); invalid when there is none.
    QModelIndex Nodo(const QString& clave) const;
    // The key of the node of an index ("A" for the root), empty for none.
    QString Clave(const QModelIndex& indice) const;
    // The selected node, -1 for none.
    int NodoElegido() const;
    QString SqlSinCola() const { return SqlSinCola_; }
    QString OrdenFinal() const { return OrdenFinal_; }

    // The statement of the family tree.
    static QString SentenciaFamilias();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    bool esFamilias() const;
    void armar(bool familias);
    static QString etiqueta(bool familias);
    void quitarNodos();
    // What accept gives for one checked node's code, or nothing.
    std::optional<QString> valorMarcado(const QString& V) const;
    // The found row's field, as text, when the code is in that column of the table.
    std::optional<QString> buscar(const QString& tabla, const QString& campo, const QString& V) const;

    ArbolConsulta arbol_;
    ModeloArbol modelo_{arbol_};
    commonlib::Utilidades util_;
    bool cargada_ = false;
    bool casillas_ = false;
    QString SqlSinCola_;
    QString OrdenFinal_;
};

} // namespace query
