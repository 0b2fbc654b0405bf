#pragma once

#include "mascara_consulta.h"

#include "commonlib/utilidades.h"
#include "platform/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace query {

class Lib_FrmCons3;
class Lib_FrmCons3Tree;

// The query engine: composes the statement for a table or takes the caller's, shows the list
// window (or the tree window) modally and leaves the operator's choice in its public members.
//
// Collections that the original passes as "nothing" are empty lists here; an argument that may be
// nothing is a pointer that may be null.
class Lib_ClsCons3 {
public:
    // Reads the stock colours, "MostrarStockenConsultas" and "UsaConsultaLike" from the
    // configuration table.
    Lib_ClsCons3();
    ~Lib_ClsCons3();
    Lib_ClsCons3(const Lib_ClsCons3&) = delete;
    Lib_ClsCons3& operator=(const Lib_ClsCons3&) = delete;

    platform::Value StkNivel1;
    platform::Value StkNivel2;
    platform::Value StkNivel3;
    platform::Value StkNivel4;
    QString MuestraStock;
    QStringList CmpsDevueltos;
    QStringList Valores;
    QStringList Cantidades;
    bool Checks = false;
    platform::Value ValorDevuelto;
    QString gConnString;
    QString gRutaMascaraConsultas;
    bool gUsarMascarasConsultas = false;
    bool UsaCantidades = false;
    QString CampoDevuelto;

    // The TOP of the statements the engine composes, computed at the start of every query.
    std::int32_t LimiteFilas = 0;

    // Composes the statement for `sql` (a SELECT, or the bare name of a table or view), shows the
    // list window (the tree window with TreeView) and leaves the result in ValorDevuelto and Valores.
    // CmpsDevueltos (may be null) names further columns wanted in Valores; it comes back emptied.
    // CampoBusqueda and Where may be rewritten.
    void ConsultaSearch(QString sql, QStringList* CmpsDevueltos = nullptr, const QString& Clave = {},
                        QString* CampoBusqueda = nullptr, QString* Where = nullptr,
                        const QString& SentenciaOpcional = {}, bool TreeView = false,
                        const QString& ValoresDefault = {});

    // The composition half of ConsultaSearch (normalised Where, LimiteFilas, the source chosen):
    // the statement the window receives, or nothing when the query ends with the message
    // "Debe configurar la consulta para esta tabla".
    std::optional<QString> ArmarSentencia(QString sql, QString& CampoBusqueda, QString& Where,
                                          const QString& SentenciaOpcional);

    // A check list of options (an option's first character "1" starts it checked); the texts of
    // the checked options are left in Valores. Always gives empty text. CmpsDevueltos is not used.
    QString CheckOpciones(const QString& Titulo, const QStringList& CmpsDevueltos,
                          const QList<platform::Value>& Opc);
    // One option to choose: its text, or empty text when the operator cancels.
    QString MenuOpciones(const QString& Titulo, const QList<platform::Value>& Opc);
    // One line of a text file to choose: the line, or empty text.
    QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                                 const QString& Separador = {});
    // Kept for the callers that still call it; it does nothing.
    void GrabaConsultaDefault() {}

    // The engine's own library object.
    const commonlib::Utilidades& utilidades() const { return util_; }

private:
    std::int32_t CalcularLimite() const;
    QString SentenciaAutomatica(const QString& N, QString& CampoBusqueda, const QString& Where,
                                const QString& SentenciaOpcional);
    std::optional<QString> SentenciaMascara(QString& CampoBusqueda, const QString& Where);
    void MostrarLista(Lib_FrmCons3& ventana, const QString& sql, QStringList* CmpsDevueltos,
                      const QString& Clave, const QString& CampoBusqueda, const QString& ValoresDefault);
    void MostrarArbol(Lib_FrmCons3Tree& arbol, const QString& sql);
    void PrepararSelector(Lib_FrmCons3& ventana, const QString& Titulo, bool marcas);
    void MostrarSelector(Lib_FrmCons3& ventana, int largo);

    MascaraConsulta BufferMascara;
    commonlib::Utilidades util_;
    bool UsarLike = false;
};

// The process-wide query engine, created on first use.
Lib_ClsCons3& gConsulta();

// The maintenance window's query over a table: the mask settings pointed at the application
// folder, the window's own table through ConsultaSearch and any other through ConsultaPorTabla.
// Gives the value picked (empty when nothing was chosen). Install it with
// FRMBrelkato::setConsultaTabla.
std::optional<QString> ConsultarTabla(const QString& tabla, const QString& campoDevuelto);

} // namespace query
