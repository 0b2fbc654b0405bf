#include "arbol_consulta.h"

#include "platform/runtime_error.h"

namespace query {

namespace {

// The numbers and texts the tree control of the suite's windows raises for its node keys.
constexpr long kElementoNoEncontrado = 35601;
constexpr long kClaveRepetida = 35602;

QString claveHash(const QString& clave) {
    return clave.toCaseFolded();
}

} // namespace

ArbolConsulta::ArbolConsulta() {
    Limpiar();
}

void ArbolConsulta::Limpiar() {
    nodos_.clear();
    indices_.clear();
    nodos_.push_back({QStringLiteral("A"), QStringLiteral("Consulta..."), -1, 0});
    indices_.insert(claveHash(nodos_.front().Key), Raiz);
}

QString ArbolConsulta::ClaveNodo(const QString& codigo) {
    return u'A' + codigo;
}

QString ArbolConsulta::TextoNodo(const QString& codigo, const QString& descripcion) {
    return codigo + QStringLiteral(" - ") + descripcion;
}

int ArbolConsulta::Indice(const QString& clave) const {
    return indices_.value(claveHash(clave), -1);
}

int ArbolConsulta::Agregar(const QString& clavePadre, const QString& clave, const QString& texto) {
    const int padre = Indice(clavePadre);
    if (padre < 0)
        throw platform::RuntimeError(kElementoNoEncontrado, QStringLiteral("Element not found"),
                                     QStringLiteral("Nodes"));
    const QString hash = claveHash(clave);
    if (indices_.contains(hash))
        throw platform::RuntimeError(kClaveRepetida, QStringLiteral("Key is not unique in collection"),
                                     QStringLiteral("Nodes"));
    const int indice = Cantidad();
    nodos_.push_back({clave, texto, padre, nodos_[static_cast<std::size_t>(padre)].Nivel + 1});
    indices_.insert(hash, indice);
    return indice;
}

QString ArbolConsulta::ClavePorPrefijo(const QString& clave) const {
    const QString plegada = claveHash(clave);
    for (qsizetype largo = plegada.size(); largo > 1; --largo) {
        const auto encontrado = indices_.constFind(plegada.left(largo));
        if (encontrado != indices_.cend())
            return nodos_[static_cast<std::size_t>(*encontrado)].Key;
    }
    return nodos_.front().Key;
}

int ArbolConsulta::AgregarAutomatico(const QString& codigo, const QString& descripcion) {
    const QString clave = ClaveNodo(codigo);
    return Agregar(ClavePorPrefijo(clave), clave, TextoNodo(codigo, descripcion));
}

int ArbolConsulta::AgregarFamilia(const QString& codigo, const QString& descripcion,
                                  const std::optional<QString>& relativo) {
    const QString padre = relativo ? ClaveNodo(*relativo) : nodos_.front().Key;
    return Agregar(padre, ClaveNodo(codigo), TextoNodo(codigo, descripcion));
}

} // namespace query
