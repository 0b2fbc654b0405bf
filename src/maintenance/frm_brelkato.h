#pragma once

#include "ado/recordset.h"
#include "platform/held_input.h"
#include "platform/text_box.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFrame;
class QLabel;

namespace maintenance {

class UtilVex;

// The window "Tipos de Vehiculos": one row of the table BRELKATO at a time, its code and its
// description, driven by the toolbar's commands and the keyboard.
class FRMBrelkato : public QWidget {
    Q_OBJECT

public:
    explicit FRMBrelkato(QWidget* parent = nullptr);
    ~FRMBrelkato() override;

    // The load handler: start-up and sign-in, the visual style, an empty record with the proposed
    // code. Ends the program when start-up cannot sign the user in.
    void Cargar();

    UtilVex* UtilVex1;
    QFrame* FrmDatos;
    QLabel* lblLabels6;
    QLabel* lblLabels8;
    QList<platform::TextBox*> txtFields;

    ado::Recordset Registros;
    QString TablaActiva;
    bool ModoNuevo = false;
    bool ModoBorrar = false;
    bool ModoModifica = false;
    bool Grabando = false;
    std::int16_t IndiceActual = 0;
    bool HayError = false;

    void CampoValida(int index, platform::TextBox* Texto);
    bool Datosvalidos();
    void AbrirRecordset(const QString& TablaActiva);
    void Inicializa();
    void DetalleOn(bool Off);
    void InicializaDetalle();

    // The toolbar's command entry.
    void click(const QString& BTag);

    // The query over a table, as the query engine answers it: the value the operator picked
    // (empty when nothing was chosen), or std::nullopt when no query engine is available.
    using ConsultaTabla =
        std::function<std::optional<QString>(const QString& tabla, const QString& campoDevuelto)>;
    static void setConsultaTabla(ConsultaTabla consulta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CargarRegistro();
    void Consultar();
    void ActualizarTabla();
    void SeleccionarCodigo();
    void TeclaCampo(int index, int tecla);
    void Descargar();
    void LiberarObjetos();
    bool posicionarEnCodigo(const QString& codigo);
    void ProponerCodigo(platform::TextBox& campo);

    // What the operator was shown for the last confirmed code, so that a save can tell a row that
    // another workstation wrote or changed meanwhile: the code (trimmed) and, for an existing
    // row, the values of its columns as they were read; no row for a new code.
    using Fila = std::vector<std::pair<QString, platform::Value>>;
    void RecordarMostrado(const QString& codigo, std::optional<Fila> fila);
    bool EsLoMostrado(const QString& codigo) const;
    Fila FilaActual() const;
    QString DatosTipeados() const;
    bool ConfirmarSobrescribir(const Fila& actual);
    bool ConfirmarRegrabar();
    void AvisarNadaQueBorrar(const QString& codigo);
    QString codigoMostrado_;
    std::optional<Fila> filaMostrada_;

    bool descargada_ = false;
    // Keys and clicks that come while a command runs wait for it.
    platform::HeldInput entradaEnEspera_{*this};
};

// Writes one typed text into a column of the current row, converted by the column's type: short
// text columns (29 characters or less) right-justified in their width, longer ones trimmed, a
// blank text as null; numbers, booleans, currency and dates converted. Square brackets around the
// column name are removed (the caller's variable too).
void AsignarCampo(ado::Recordset& Registros, QString& Campo, const QString& Valor);

} // namespace maintenance
