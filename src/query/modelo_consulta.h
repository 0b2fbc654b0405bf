#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <vector>

namespace query {

// The rows of the list query window: the cells as text (cell 0 is the row's own text), an optional
// check mark and the stock colour of article rows.
class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Fila {
        QStringList celdas;
        bool marcada = false;
        QColor color; // invalid: the list's own colour
        bool negrita = false;
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Sorts the rows by the text of one column, letter case ignored; equal texts keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setEncabezados(const QStringList& encabezados);
    const QStringList& encabezados() const { return encabezados_; }
    void setCasillas(bool casillas);
    bool casillas() const { return casillas_; }

    // Removes every row (and, with the columns, every header).
    void limpiar(bool tambienColumnas);
    // Adds rows at the end (one model notification for all of them).
    void agregar(std::vector<Fila> filas);

    int filas() const { return static_cast<int>(filas_.size()); }
    const Fila& fila(int row) const { return filas_[static_cast<std::size_t>(row)]; }
    // The cell's text (empty when the row has no such cell).
    QString celda(int row, int column) const;
    void setCelda(int row, int column, const QString& texto);
    void setMarcada(int row, bool marcada);

private:
    std::vector<Fila> filas_;
    QStringList encabezados_;
    bool casillas_ = false;
};

} // namespace query
