/*
 * Presents an ArbolConsulta to a Qt view as a one-column tree whose single top row is the root;
 * each index carries its node number as internal id, and its row is the node's Fila. Comenzar and
 * Terminar bracket every rebuild as a model reset, and Terminar also sets check-box mode and gives
 * every node an unchecked mark. Marks changed from the view pass through setData, which also emits
 * marcaCambiada, while setMarca alone emits only dataChanged.
 */
#include "modelo_arbol.h"

namespace query {

ModeloArbol::ModeloArbol(const ArbolConsulta& arbol, QObject* parent)
    : QAbstractItemModel(parent), arbol_(arbol) {}

void ModeloArbol::Comenzar() {
    beginResetModel();
}

void ModeloArbol::Terminar(bool casillas, bool vacio) {
    casillas_ = casillas;
    vacio_ = vacio;
    // All marks are lost on each rebuild.
    marcas_.assign(static_cast<std::size_t>(arbol_.Cantidad()), Qt::Unchecked);
    endResetModel();
}

QModelIndex ModeloArbol::indice(int nodo) const {
    if (vacio_ || nodo < 0 || nodo >= arbol_.Cantidad())
        return {};
    // Fila must be the node's position in its parent's Hijos, the row that index() hands out for
    // the same node.
    return createIndex(arbol_.Nodos()[static_cast<std::size_t>(nodo)].Fila, 0, static_cast<quintptr>(nodo));
}

int ModeloArbol::nodo(const QModelIndex& indice) const {
    if (!indice.isValid() || indice.model() != this)
        return -1;
    return static_cast<int>(indice.internalId());
}

Qt::CheckState ModeloArbol::marca(int nodo) const {
    return nodo >= 0 && static_cast<std::size_t>(nodo) < marcas_.size()
               ? marcas_[static_cast<std::size_t>(nodo)]
               : Qt::Unchecked;
}

void ModeloArbol::setMarca(int nodo, Qt::CheckState estado) {
    if (nodo < 0 || static_cast<std::size_t>(nodo) >= marcas_.size() ||
        marcas_[static_cast<std::size_t>(nodo)] == estado)
        return;
    marcas_[static_cast<std::size_t>(nodo)] = estado;
    const QModelIndex i = indice(nodo);
    // dataChanged redraws only this node's check box.
    Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
}

QModelIndex ModeloArbol::index(int row, int column, const QModelIndex& parent) const {
    if (vacio_ || column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, static_cast<quintptr>(ArbolConsulta::Raiz)) : QModelIndex();
    const std::vector<int>& hijos = arbol_.Nodos()[static_cast<std::size_t>(nodo(parent))].Hijos;
    if (static_cast<std::size_t>(row) >= hijos.size())
        return {};
    return createIndex(row, 0, static_cast<quintptr>(hijos[static_cast<std::size_t>(row)]));
}

QModelIndex ModeloArbol::parent(const QModelIndex& child) const {
    const int n = nodo(child);
    // Node 0 and invalid indexes have no parent.
    if (n <= 0)
        return {};
    return indice(arbol_.Nodos()[static_cast<std::size_t>(n)].Parent);
}

int ModeloArbol::rowCount(const QModelIndex& parent) const {
    if (vacio_)
        return 0;
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(arbol_.Nodos()[static_cast<std::size_t>(nodo(parent))].Hijos.size());
}

int ModeloArbol::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant ModeloArbol::data(const QModelIndex& index, int role) const {
    const int n = nodo(index);
    if (n < 0)
        return {};
    if (role == Qt::DisplayRole)
        return arbol_.Nodos()[static_cast<std::size_t>(n)].Text;
    // Without this role the view draws no check box, so boxes appear only in check-box mode.
    if (role == Qt::CheckStateRole && casillas_)
        return marca(n);
    return {};
}

bool ModeloArbol::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int n = nodo(index);
    if (n < 0 || role != Qt::CheckStateRole || !casillas_)
        return false;
    const auto estado = static_cast<Qt::CheckState>(value.toInt());
    // An unchanged state is accepted without signals, so MarcarRama runs only on real changes.
    if (estado == marca(n))
        return true;
    setMarca(n, estado);
    Q_EMIT marcaCambiada(n);
    return true;
}

Qt::ItemFlags ModeloArbol::flags(const QModelIndex& index) const {
    if (nodo(index) < 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags banderas = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (casillas_)
        banderas |= Qt::ItemIsUserCheckable;
    return banderas;
}

} // namespace query
