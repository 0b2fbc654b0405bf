#include "arbol_consulta.h"

#include "platform/runtime_error.h"

namespace query {

namespace {

// The numbers the tree control of the suite's windows raises for its node keys.
constexpr long kElementoNoEncontrado = 35601;
constexpr long kClaveRepetida = 35602;

// A code as the hash keeps it: case-folded. Codes without capitals or letters beyond ASCII (the
// usual digits) are kept as they are, sharing the row's text.
QString plegar(const QString& codigo) {
    for (const QChar c : codigo) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return codigo.toCaseFolded();
    }
    return codigo;
}

// A key's code: the key without its first letter "A" (any letter case); nothing for a key that
// does not start with it, which no node has.
std::optional<QStringView> codigoDeClave(QStringView clave) {
    if (clave.isEmpty() || (clave.front() != u'A' && clave.front() != u'a'))
        return std::nullopt;
    return clave.mid(1);
}

} // namespace

ArbolConsulta::ArbolConsulta() {
    Limpiar();
}

void ArbolConsulta::Limpiar() {
    indices_.clear();
    nodos_.clear();
    plegados_.clear();
    Nodo raiz;
    raiz.Text = QStringLiteral("Consulta...");
    nodos_.push_back(std::move(raiz));
    plegados_.emplace_back();
    indices_.insert(QStringView(plegados_.front()), Raiz);
}

void ArbolConsulta::Reservar(int nodos) {
    nodos_.reserve(static_cast<std::size_t>(nodos));
    plegados_.reserve(static_cast<std::size_t>(nodos));
    indices_.reserve(nodos);
}

QString ArbolConsulta::TextoNodo(const QString& codigo, const QString& descripcion) {
    return codigo + QStringLiteral(" - ") + descripcion;
}

int ArbolConsulta::indiceCodigo(QStringView codigo) const {
    const QString plegado = plegar(codigo.toString());
    return indices_.value(QStringView(plegado), -1);
}

int ArbolConsulta::Indice(QStringView clave) const {
    const auto codigo = codigoDeClave(clave);
    return codigo ? indiceCodigo(*codigo) : -1;
}

int ArbolConsulta::padrePorPrefijo(QStringView plegado) const {
    for (qsizetype largo = plegado.size(); largo > 0; --largo) {
        const auto encontrado = indices_.constFind(plegado.left(largo));
        if (encontrado != indices_.cend())
            return *encontrado;
    }
    return Raiz;
}

QString ArbolConsulta::ClavePorPrefijo(const QString& clave) const {
    const auto codigo = codigoDeClave(clave);
    if (!codigo)
        return nodos_.front().Key();
    const QString plegado = plegar(codigo->toString());
    return nodos_[static_cast<std::size_t>(padrePorPrefijo(plegado))].Key();
}

int ArbolConsulta::agregar(int padre, const QString& codigo, QString plegado, const QString& texto) {
    if (padre < 0)
        throw platform::RuntimeError(kElementoNoEncontrado, QStringLiteral("Element not found"),
                                     QStringLiteral("Nodes"));
    if (indices_.contains(QStringView(plegado)))
        throw platform::RuntimeError(kClaveRepetida, QStringLiteral("Key is not unique in collection"),
                                     QStringLiteral("Nodes"));
    const int indice = Cantidad();
    Nodo& superior = nodos_[static_cast<std::size_t>(padre)];
    Nodo nodo;
    nodo.Codigo = codigo;
    nodo.Text = texto;
    nodo.Parent = padre;
    nodo.Nivel = superior.Nivel + 1;
    nodo.Fila = static_cast<int>(superior.Hijos.size());
    superior.Hijos.push_back(indice);
    nodos_.push_back(std::move(nodo));
    // The view in the hash points into the text kept here, which moves with the vector but keeps
    // its characters where they are.
    plegados_.push_back(std::move(plegado));
    indices_.insert(QStringView(plegados_.back()), indice);
    return indice;
}

int ArbolConsulta::Agregar(const QString& clavePadre, const QString& clave, const QString& texto) {
    const auto codigo = codigoDeClave(clave);
    if (!codigo) // a key without its "A" cannot be told from a code; the control would refuse it
        throw platform::RuntimeError(platform::errors::InvalidProcedureCall,
                                     QStringLiteral("Invalid procedure call or argument"),
                                     QStringLiteral("Nodes"));
    const QString texto16 = codigo->toString();
    return agregar(Indice(clavePadre), texto16, plegar(texto16), texto);
}

int ArbolConsulta::AgregarAutomatico(const QString& codigo, const QString& descripcion) {
    QString plegado = plegar(codigo);
    const int padre = padrePorPrefijo(plegado);
    return agregar(padre, codigo, std::move(plegado), TextoNodo(codigo, descripcion));
}

int ArbolConsulta::AgregarFamilia(const QString& codigo, const QString& descripcion,
                                  const std::optional<QString>& relativo) {
    const int padre = relativo ? indiceCodigo(*relativo) : Raiz;
    return agregar(padre, codigo, plegar(codigo), TextoNodo(codigo, descripcion));
}

} // namespace query
