/*
 * Keeps a list's cells column by column: each Columna stores every row's text back to back in one
 * char16_t block, with inicio marking where each row starts and primera holding its first
 * non-blank letter case-folded. Rows enter through empezarAgregado, then agregarCelda for every
 * column of each row and terminarFila once per row, then endInsertRows, so the blocks stay in row
 * order. Marks are one byte per row, and colours are kept only once a row has one. Sorting
 * rewrites every block in the new order, and buscarPrefijo uses primera to skip most rows without
 * reading their text.
 */
#include "modelo_consulta.h"

#include <QFont>

#include <algorithm>
#include <numeric>

namespace query {

namespace {

// The letter as QString's comparisons without regard to case see it; plain ASCII without the
// call, as a search looks at every row.
inline char16_t plegada(char16_t letra) {
    // Below 0x80 only A to Z change, by adding 32 ('A', 0x41, becomes 'a', 0x61); every other
    // letter goes through Qt's full case folding.
    if (letra < 0x80)
        return letra >= u'A' && letra <= u'Z' ? static_cast<char16_t>(letra + 32) : letra;
    return QChar::toCaseFolded(letra);
}

// The text without blanks (spaces only) at its start.
QStringView sinBlancosAlPrincipio(QStringView texto) {
    qsizetype i = 0;
    while (i < texto.size() && texto[i] == u' ')
        ++i;
    return texto.mid(i);
}

} // namespace

int ModeloConsulta::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : filas();
}

int ModeloConsulta::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(encabezados_.size());
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= filas())
        return {};
    const auto r = static_cast<std::size_t>(index.row());
    // colores_ stays empty until a coloured row arrives, and terminarFila stores alpha 0 for a row
    // without a colour, so both tests are needed before the row's colour is read.
    const bool coloreada = !colores_.empty() && qAlpha(colores_[r]) != 0;
    switch (role) {
    case Qt::DisplayRole:
        return vista(index.row(), index.column()).toString();
    case Qt::CheckStateRole:
        if (casillas_ && index.column() == 0)
            return marcadas_[r] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        return coloreada ? QVariant(QColor::fromRgba(colores_[r])) : QVariant();
    // A coloured row is also shown bold at 10 points, the same rows that fila reports with
    // negrita.
    case Qt::FontRole:
        if (coloreada) {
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

QStringView ModeloConsulta::vista(int row, int column) const {
    if (row < 0 || row >= filas_ || column < 0 || column >= static_cast<int>(columnas_.size()))
        return {};
    const Columna& c = columnas_[static_cast<std::size_t>(column)];
    const std::uint32_t desde = c.inicio[static_cast<std::size_t>(row)];
    const std::uint32_t hasta = c.inicio[static_cast<std::size_t>(row) + 1];
    // The view points into the column's block, so it holds only until the block changes: a new
    // row, setCelda, a sort or limpiar.
    return QStringView(c.letras.data() + desde, static_cast<qsizetype>(hasta - desde));
}

void ModeloConsulta::agregarCelda(Columna& columna, QStringView texto) {
    // The text goes at the end of the block, so this is right only when called for the next row in
    // order for this column; inicio gains the new end, which is the following row's start.
    columna.letras.insert(columna.letras.end(), texto.utf16(), texto.utf16() + texto.size());
    columna.inicio.push_back(static_cast<std::uint32_t>(columna.letras.size()));
    const QStringView recortado = sinBlancosAlPrincipio(texto);
    columna.primera.push_back(recortado.isEmpty() ? u'\0' : plegada(recortado[0].unicode()));
}

ModeloConsulta::Columna& ModeloConsulta::columnaParaEscribir(int column) {
    // A column no row had yet: every row read so far has it empty.
    while (static_cast<int>(columnas_.size()) <= column) {
        Columna nueva;
        // Example: with 3 rows already read, inicio becomes {0,0,0,0}, so every old row spans
        // [0,0), an empty text, and the next agregarCelda appends row 3 after them.
        nueva.inicio.assign(static_cast<std::size_t>(filas_) + 1, 0);
        nueva.primera.assign(static_cast<std::size_t>(filas_), u'\0');
        columnas_.push_back(std::move(nueva));
    }
    return columnas_[static_cast<std::size_t>(column)];
}

void ModeloConsulta::sort(int column, Qt::SortOrder order) {
    // Views are told before anything moves, and the persistent indexes are read now, while they
    // still name the old rows.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList anteriores = persistentIndexList();
    std::vector<int> posicion(static_cast<std::size_t>(filas_));
    std::iota(posicion.begin(), posicion.end(), 0);
    // posicion[i] ends up as the old row shown at new position i; stable_sort keeps equal texts
    // such as "A" and "a" in their old order.
    std::stable_sort(posicion.begin(), posicion.end(), [&](int a, int b) {
        const int c = vista(a, column).compare(vista(b, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    // Every block rewritten in the new order, so the list is read straight through again.
    std::vector<Columna> ordenadas(columnas_.size());
    // vista still reads the old columnas_ here, so the old blocks are replaced only after every
    // column has been rebuilt.
    for (std::size_t c = 0; c < columnas_.size(); ++c) {
        Columna& nueva = ordenadas[c];
        nueva.letras.reserve(columnas_[c].letras.size());
        nueva.inicio.reserve(columnas_[c].inicio.size());
        nueva.primera.reserve(columnas_[c].primera.size());
        for (int r : posicion)
            agregarCelda(nueva, vista(r, static_cast<int>(c)));
    }
    columnas_ = std::move(ordenadas);
    std::vector<std::uint8_t> marcadas(marcadas_.size());
    std::vector<QRgb> colores(colores_.size());
    std::vector<int> nueva(posicion.size());
    // nueva is the inverse of posicion: for texts "b", "A", "a" sorted ascending, posicion is
    // {1,2,0} and nueva {2,0,1}, so old row 0 moves to row 2.
    for (std::size_t i = 0; i < posicion.size(); ++i) {
        const auto antes = static_cast<std::size_t>(posicion[i]);
        marcadas[i] = marcadas_[antes];
        if (!colores_.empty())
            colores[i] = colores_[antes];
        nueva[antes] = static_cast<int>(i);
    }
    marcadas_ = std::move(marcadas);
    colores_ = std::move(colores);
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
    filas_ = 0;
    columnas_.clear();
    marcadas_.clear();
    colores_.clear();
    if (tambienColumnas)
        encabezados_.clear();
    endResetModel();
}

void ModeloConsulta::agregar(std::vector<Fila> nuevas) {
    int celdas = 0;
    for (const Fila& f : nuevas)
        celdas = std::max(celdas, static_cast<int>(f.celdas.size()));
    agregar(
        static_cast<int>(nuevas.size()), celdas,
        [&](int r, int c) {
            const QStringList& textos = nuevas[static_cast<std::size_t>(r)].celdas;
            return c < textos.size() ? QStringView(textos[c]) : QStringView();
        },
        [&](int r) {
            const Fila& f = nuevas[static_cast<std::size_t>(r)];
            return Marca{f.marcada, f.color};
        });
}

void ModeloConsulta::empezarAgregado(int cantidad, int celdas) {
    const int desde = filas();
    beginInsertRows({}, desde, desde + cantidad - 1);
    if (celdas > 0)
        columnaParaEscribir(celdas - 1);
}

void ModeloConsulta::terminarFila(const Marca& marca) {
    marcadas_.push_back(marca.marcada ? 1 : 0);
    // The colours are kept from the first coloured row on; the rows before it have none.
    if (marca.color.isValid() && colores_.empty())
        colores_.assign(static_cast<std::size_t>(filas_), 0);
    if (marca.color.isValid() || !colores_.empty())
        colores_.push_back(marca.color.isValid() ? marca.color.rgba() | 0xFF000000u : 0);
    ++filas_;
}

ModeloConsulta::Fila ModeloConsulta::fila(int row) const {
    Fila f;
    if (row < 0 || row >= filas_)
        return f;
    for (int c = 0; c < static_cast<int>(columnas_.size()); ++c)
        f.celdas.append(vista(row, c).toString());
    const auto r = static_cast<std::size_t>(row);
    f.marcada = marcadas_[r] != 0;
    if (!colores_.empty() && qAlpha(colores_[r]) != 0) {
        f.color = QColor::fromRgba(colores_[r]);
        f.negrita = true;
    }
    return f;
}

bool ModeloConsulta::marcada(int row) const {
    return row >= 0 && row < filas_ && marcadas_[static_cast<std::size_t>(row)] != 0;
}

QString ModeloConsulta::celda(int row, int column) const {
    return vista(row, column).toString();
}

void ModeloConsulta::setCelda(int row, int column, const QString& texto) {
    if (row < 0 || row >= filas() || column < 0)
        return;
    // A column past the stored ones is created with empty cells for every row before this cell is
    // written.
    Columna& c = columnaParaEscribir(column);
    const auto r = static_cast<std::size_t>(row);
    const std::uint32_t desde = c.inicio[r];
    const std::uint32_t hasta = c.inicio[r + 1];
    const auto largo = static_cast<std::uint32_t>(texto.size());
    c.letras.erase(c.letras.begin() + desde, c.letras.begin() + hasta);
    c.letras.insert(c.letras.begin() + desde, texto.utf16(), texto.utf16() + texto.size());
    // Later rows start earlier or later by the change in length: a 5-letter cell replaced by 3
    // letters moves every following inicio back by 2.
    if (largo != hasta - desde) {
        for (std::size_t i = r + 1; i < c.inicio.size(); ++i)
            c.inicio[i] = c.inicio[i] - (hasta - desde) + largo;
    }
    const QStringView recortado = sinBlancosAlPrincipio(texto);
    // primera is kept in step with the new text, so buscarPrefijo still finds or skips this row
    // correctly.
    c.primera[r] = recortado.isEmpty() ? u'\0' : plegada(recortado[0].unicode());
    Q_EMIT dataChanged(index(row, column), index(row, column));
}

void ModeloConsulta::setMarcada(int row, bool marcada) {
    if (row < 0 || row >= filas())
        return;
    marcadas_[static_cast<std::size_t>(row)] = marcada ? 1 : 0;
    Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void ModeloConsulta::invertirMarcas() {
    if (filas_ == 0)
        return;
    for (std::uint8_t& m : marcadas_)
        m = m ? 0 : 1;
    Q_EMIT dataChanged(index(0, 0), index(filas_ - 1, 0), {Qt::CheckStateRole});
}

void ModeloConsulta::desmarcarTodas() {
    if (filas_ == 0)
        return;
    std::fill(marcadas_.begin(), marcadas_.end(), std::uint8_t{0});
    Q_EMIT dataChanged(index(0, 0), index(filas_ - 1, 0), {Qt::CheckStateRole});
}

int ModeloConsulta::buscarPrefijo(int column, QStringView prefijo, int desde) const {
    desde = std::max(desde, 0);
    if (desde >= filas_)
        return -1;
    if (prefijo.isEmpty())
        return desde; // an empty text matches the first row
    if (column < 0 || column >= static_cast<int>(columnas_.size()))
        return -1;
    // The search text is folded once here, so each row costs only the folding of its own letters.
    std::vector<char16_t> buscado(static_cast<std::size_t>(prefijo.size()));
    for (qsizetype i = 0; i < prefijo.size(); ++i)
        buscado[static_cast<std::size_t>(i)] = plegada(prefijo[i].unicode());
    const auto largo = static_cast<std::uint32_t>(buscado.size());
    const Columna& c = columnas_[static_cast<std::size_t>(column)];
    const char16_t inicial = buscado[0];
    const char16_t* primera = c.primera.data();
    const char16_t* letras = c.letras.data();
    const std::uint32_t* inicio = c.inicio.data();
    for (int r = desde; r < filas_; ++r) {
        // primera already holds the cell's first non-blank letter folded, so most rows are
        // rejected without reading their block; this relies on prefijo not starting with a blank.
        if (primera[r] != inicial)
            continue;
        // Blanks at the end of the cell need no cutting: the text sought ends in a letter that is
        // not a blank, so a cell that matches it is at least that long without them.
        std::uint32_t p = inicio[r];
        const std::uint32_t fin = inicio[r + 1];
        while (p < fin && letras[p] == u' ')
            ++p;
        if (fin - p < largo)
            continue;
        // Comparison starts at the second letter, the first having matched through primera.
        // Example: for the cell "  Rueda" and the prefix "ru", primera is 'r', p skips two spaces,
        // five letters remain, 'u' matches, and the row is returned.
        std::uint32_t i = 1;
        while (i < largo && plegada(letras[p + i]) == buscado[i])
            ++i;
        if (i == largo)
            return r;
    }
    return -1;
}

} // namespace query
