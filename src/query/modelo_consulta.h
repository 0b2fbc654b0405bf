#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace query {

// The rows of the list query window: the cells as text (cell 0 is the row's own text), an optional
// check mark and the stock colour of article rows.
//
// A list may hold a million rows, so the texts are kept column by column in one block each (no
// string object per cell), always in list order: a search walks memory straight through, and a
// sort puts the blocks in the new order once.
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
    // The same without a row object per row: `cantidad` rows of `celdas` cells, cell c of new row r
    // being `texto(r, c)` (a QStringView), asked row by row and cell by cell in order, a view that
    // need only live until the next call; `marca(r)` gives the row's Marca and is asked before its
    // cells. A list of a million rows is added this way: no call through a function object per cell.
    struct Marca {
        bool marcada = false;
        QColor color; // invalid: the list's own colour
    };
    template <typename Texto, typename DeMarca>
    void agregar(int cantidad, int celdas, Texto&& texto, DeMarca&& marca) {
        if (cantidad <= 0)
            return;
        empezarAgregado(cantidad, celdas);
        const auto columnas = static_cast<int>(columnas_.size());
        for (int r = 0; r < cantidad; ++r) {
            const Marca m = marca(r);
            for (int c = 0; c < columnas; ++c)
                agregarCelda(columnas_[static_cast<std::size_t>(c)],
                             c < celdas ? texto(r, c) : QStringView());
            terminarFila(m);
        }
        endInsertRows();
    }

    int filas() const { return filas_; }
    // The row as it is shown: its cells, mark and colour.
    Fila fila(int row) const;
    bool marcada(int row) const;
    // The cell's text (empty when the row has no such cell).
    QString celda(int row, int column) const;
    void setCelda(int row, int column, const QString& texto);
    void setMarcada(int row, bool marcada);
    // Every mark inverted, or cleared, with one notification.
    void invertirMarcas();
    void desmarcarTodas();

    // The first row from `desde` on whose cell in `column`, blanks at both ends removed, begins
    // with `prefijo` (already without blanks at its ends), letter case ignored as
    // QString::compare does; -1 when none.
    int buscarPrefijo(int column, QStringView prefijo, int desde = 0) const;

private:
    // One column's texts: cell r is letras[inicio[r], inicio[r + 1]), and primera[r] the first
    // letter that is not a blank, case-folded (0 for a blank cell).
    struct Columna {
        std::vector<char16_t> letras;
        std::vector<std::uint32_t> inicio{0};
        std::vector<char16_t> primera;
    };
    QStringView vista(int row, int column) const;
    void agregarCelda(Columna& columna, QStringView texto);
    void empezarAgregado(int cantidad, int celdas);
    void terminarFila(const Marca& marca);
    Columna& columnaParaEscribir(int column);

    int filas_ = 0;
    std::vector<Columna> columnas_;
    std::vector<std::uint8_t> marcadas_;
    std::vector<QRgb> colores_; // empty while no row has a colour; alpha 0 for none (bold goes with it)
    QStringList encabezados_;
    bool casillas_ = false;
};

} // namespace query
