#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace query {

// The nodes of the tree query window, without widgets: the root (key "A", text "Consulta...")
// and one node per row, in the order they were added. Every key is the letter "A" followed by the
// row's code, which keeps keys from being purely numeric. Keys are unique without regard to letter
// case and are found through a hash, so neither adding a node nor finding the parent of a new code
// walks the nodes already there.
class ArbolConsulta {
public:
    struct Nodo {
        QString Key;
        QString Text;
        int Parent = -1; // index of the parent node; -1 for the root
        int Nivel = 0;   // 0 for the root, 1 for its children...
    };

    static constexpr int Raiz = 0;

    ArbolConsulta();

    // Back to the root alone.
    void Limpiar();

    // Adds a node under the node whose key is `clavePadre` and gives its index. A key that is
    // already there raises 35602 and a parent that is not raises 35601; either way nothing is
    // added.
    int Agregar(const QString& clavePadre, const QString& clave, const QString& texto);

    // Index of the node with that key (letter case ignored), -1 when there is none.
    int Indice(const QString& clave) const;

    // The key of the existing node whose key is the longest one that starts `clave`, letter case
    // ignored. The root's key "A" starts every key, so there is always one. The prefixes are
    // tried from the longest to the shortest, each one a hash look-up.
    QString ClavePorPrefijo(const QString& clave) const;

    // A row of a statement whose first column is a code in which a child's code begins with its
    // parent's: the node "A" + codigo with the text codigo " - " descripcion, under the node of the
    // longest code already added that begins the code (the root when none does). Rows ordered by
    // code put every parent before its children; a row whose parent code comes later or not at all
    // hangs under the longest prefix that exists when it is added.
    int AgregarAutomatico(const QString& codigo, const QString& descripcion);

    // A product family: the node "A" + codigo under the node of the family `relativo` (the
    // greatest shorter and smaller family code), or under the root when it has none.
    int AgregarFamilia(const QString& codigo, const QString& descripcion,
                       const std::optional<QString>& relativo);

    const std::vector<Nodo>& Nodos() const { return nodos_; }
    int Cantidad() const { return static_cast<int>(nodos_.size()); }

    // The key of a row's node and its text.
    static QString ClaveNodo(const QString& codigo);
    static QString TextoNodo(const QString& codigo, const QString& descripcion);

private:
    std::vector<Nodo> nodos_;
    QHash<QString, int> indices_; // case-folded key -> index
};

} // namespace query
