#pragma once

#include "arbol_consulta.h"

#include <QAbstractItemModel>

#include <vector>

namespace query {

// The nodes of the tree query window as a model for its tree view: the root is the one row at the
// top, every node's rows are its children in the order they were added. It reads the window's
// ArbolConsulta and keeps the check marks, one per node; no widget item exists per node.
class ModeloArbol : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit ModeloArbol(const ArbolConsulta& arbol, QObject* parent = nullptr);

    // Around every change of the nodes: the view forgets them, then reads them again. `vacio`
    // shows no node at all (not even the root); `casillas` gives every node its check box,
    // unchecked.
    void Comenzar();
    void Terminar(bool casillas, bool vacio = false);

    QModelIndex indice(int nodo) const;
    // The node of an index, -1 for none.
    int nodo(const QModelIndex& indice) const;
    bool casillas() const { return casillas_; }
    Qt::CheckState marca(int nodo) const;
    // Sets a mark as the program does: the view is told, nothing else follows.
    void setMarca(int nodo, Qt::CheckState estado);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The operator changed the mark of a node (a click on its box or the space bar).
    void marcaCambiada(int nodo);

private:
    const ArbolConsulta& arbol_;
    std::vector<Qt::CheckState> marcas_;
    bool casillas_ = false;
    bool vacio_ = true;
};

} // namespace query
