#include "modelo_consulta.h"

#include <QFont>

#include <algorithm>

namespace query {

int ModeloConsulta::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : filas();
}

int ModeloConsulta::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(encabezados_.size());
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= filas())
        return {};
    const Fila& f = fila(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return f.celdas.value(index.column());
    case Qt::CheckStateRole:
        if (casillas_ && index.column() == 0)
            return f.marcada ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        return f.color.isValid() ? QVariant(f.color) : QVariant();
    case Qt::FontRole:
        if (f.negrita) {
            QFont fuente;
            fuente.setBold(true);
            fuente.setPointSize(10);
            return fuente;
        }
        return {};
    default:
        return {};
    }
}

bool ModeloConsulta::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !casillas_ || !index.isValid() || index.column() != 0)
        return false;
    setMarcada(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (casillas_ && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return encabezados_.value(section);
    return {};
}

void ModeloConsulta::sort(int column, Qt::SortOrder order) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList anteriores = persistentIndexList();
    std::vector<int> posicion(filas_.size());
    for (std::size_t i = 0; i < posicion.size(); ++i)
        posicion[i] = static_cast<int>(i);
    std::stable_sort(posicion.begin(), posicion.end(), [&](int a, int b) {
        const int c = QString::compare(celda(a, column), celda(b, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<Fila> ordenadas;
    ordenadas.reserve(filas_.size());
    std::vector<int> nueva(filas_.size());
    for (std::size_t i = 0; i < posicion.size(); ++i) {
        ordenadas.push_back(std::move(filas_[static_cast<std::size_t>(posicion[i])]));
        nueva[static_cast<std::size_t>(posicion[i])] = static_cast<int>(i);
    }
    filas_ = std::move(ordenadas);
    QModelIndexList actuales;
    for (const QModelIndex& indice : anteriores)
        actuales.append(this->index(nueva[static_cast<std::size_t>(indice.row())], indice.column()));
    changePersistentIndexList(anteriores, actuales);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ModeloConsulta::setEncabezados(const QStringList& encabezados) {
    beginResetModel();
    encabezados_ = encabezados;
    endResetModel();
}

void ModeloConsulta::setCasillas(bool casillas) {
    beginResetModel();
    casillas_ = casillas;
    endResetModel();
}

void ModeloConsulta::limpiar(bool tambienColumnas) {
    beginResetModel();
    filas_.clear();
    if (tambienColumnas)
        encabezados_.clear();
    endResetModel();
}

void ModeloConsulta::agregar(std::vector<Fila> nuevas) {
    if (nuevas.empty())
        return;
    const int desde = filas();
    beginInsertRows({}, desde, desde + static_cast<int>(nuevas.size()) - 1);
    for (Fila& f : nuevas)
        filas_.push_back(std::move(f));
    endInsertRows();
}

QString ModeloConsulta::celda(int row, int column) const {
    if (row < 0 || row >= filas())
        return {};
    return fila(row).celdas.value(column);
}

void ModeloConsulta::setCelda(int row, int column, const QString& texto) {
    if (row < 0 || row >= filas() || column < 0)
        return;
    QStringList& celdas = filas_[static_cast<std::size_t>(row)].celdas;
    while (celdas.size() <= column)
        celdas.append(QString());
    celdas[column] = texto;
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

void ModeloConsulta::setMarcada(int row, bool marcada) {
    if (row < 0 || row >= filas())
        return;
    filas_[static_cast<std::size_t>(row)].marcada = marcada;
    Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

} // namespace query
