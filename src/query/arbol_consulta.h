#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace query {

// The nodes of the tree query window, without widgets: the root (key "A", text "Consulta...")
// and one node per row, in the order they were added. Every key is the letter "A" followed by the
// row's code, which keeps keys from being purely numeric. Keys are unique without regard to letter
// case and are found through a hash of the codes, so neither adding a node nor finding the parent
// of a new code walks the nodes already there.
class ArbolConsulta {
public:
    struct Nodo {
        QString Codigo; // the key without its "A"; empty for the root
        QString Text;
        int Parent = -1; // index of the parent node; -1 for the root
        int Nivel = 0;   // 0 for the root, 1 for its children...
        int Fila = 0;    // position among the parent's children
        std::vector<int> Hijos;

        QString Key() const { return u'A' + Codigo; }
    };

    static constexpr int Raiz = 0;

    ArbolConsulta();
    ArbolConsulta(const ArbolConsulta&) = delete;
    ArbolConsulta& operator=(const ArbolConsulta&) = delete;

    // Back to the root alone.
    void Limpiar();
    // Room for that many nodes, so a large tree is not copied and rehashed as it grows.
    void Reservar(int nodos);

    // Adds a node under the node whose key is `clavePadre` and gives its index. A key that is
    // already there raises 35602 and a parent that is not raises 35601; either way nothing is
    // added.
    int Agregar(const QString& clavePadre, const QString& clave, const QString& texto);

    // Index of the node with that key (letter case ignored), -1 when there is none.
    int Indice(QStringView clave) const;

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

    static QString TextoNodo(const QString& codigo, const QString& descripcion);

private:
    // The node of a code (letter case ignored), -1 when there is none.
    int indiceCodigo(QStringView codigo) const;
    // The node whose code is the longest one that starts this case-folded code.
    int padrePorPrefijo(QStringView plegado) const;
    int agregar(int padre, const QString& codigo, QString plegado, const QString& texto);

    std::vector<Nodo> nodos_;
    // The case-folded codes, one per node, in node order; the hash's views point into them.
    std::vector<QString> plegados_;
    QHash<QStringView, int> indices_;
};

} // namespace query
