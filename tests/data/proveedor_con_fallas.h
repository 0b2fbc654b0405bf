#pragma once

// A real SQLite database that fails on demand: the provider "SQLiteConFallas" opens the file
// through the SQLite provider and, while the test asks for it, refuses to open or loses the link
// to the server in the middle of a statement, as a SQL Server connection does when the network
// drops (native error 11).

#include "ado/provider.h"

#include <memory>

namespace data_testing {

struct Fallas {
    int aperturasFallidas = 0; // the next opens that fail
    long numeroApertura = -2147467259;
    int ejecucionesFallidas = 0; // the next statements that fail with the link lost
    int aperturas = 0;           // opens tried
    int ejecuciones = 0;         // statements tried
};

inline Fallas& fallas() {
    static Fallas estado;
    return estado;
}

inline ado::Error registroEnlacePerdido() {
    ado::Error error;
    error.Number = -2147467259;
    error.NativeError = 11;
    error.SQLState = QStringLiteral("08S01");
    error.Description = QStringLiteral("[DBNETLIB][ConnectionRead (recv()).]General network error.");
    error.Source = QStringLiteral("Microsoft OLE DB Provider for SQL Server");
    return error;
}

class SesionConFallas final : public ado::detail::Session {
public:
    explicit SesionConFallas(std::unique_ptr<ado::detail::Session> real) : real_(std::move(real)) {}

    QString providerName() const override { return QStringLiteral("SQLiteConFallas"); }
    ado::detail::ExecuteResult execute(const QString& sql) override {
        fallarSiToca();
        return real_->execute(sql);
    }
    long executeWithParameters(const QString& sql, const std::vector<platform::Value>& parameters) override {
        fallarSiToca();
        return real_->executeWithParameters(sql, parameters);
    }
    void beginTransaction() override { real_->beginTransaction(); }
    void commit() override { real_->commit(); }
    void rollback() override { real_->rollback(); }
    bool inTransaction() const override { return real_->inTransaction(); }
    void setCommandTimeout(long seconds) override { real_->setCommandTimeout(seconds); }
    void setIsolationLevel(long level) override { real_->setIsolationLevel(level); }
    void setDefaultDatabase(const QString& name) override { real_->setDefaultDatabase(name); }
    QString defaultDatabase() const override { return real_->defaultDatabase(); }
    std::vector<ado::detail::SchemaTable> tables() override { return real_->tables(); }
    std::vector<ado::detail::SchemaColumn> columns(const QString& table) override {
        return real_->columns(table);
    }
    std::vector<QString> primaryKey(const QString& table) override { return real_->primaryKey(table); }

private:
    void fallarSiToca() {
        ++fallas().ejecuciones;
        if (fallas().ejecucionesFallidas > 0) {
            --fallas().ejecucionesFallidas;
            throw ado::detail::ProviderFailure(-2147467259, {registroEnlacePerdido()});
        }
    }
    std::unique_ptr<ado::detail::Session> real_;
};

// Registers the provider for the life of the object.
class ProveedorConFallas {
public:
    ProveedorConFallas() {
        fallas() = {};
        ado::detail::registerProvider(QStringLiteral("SQLiteConFallas"), [](const QString& cadena,
                                                                            const QString&, const QString&) {
            ++fallas().aperturas;
            if (fallas().aperturasFallidas > 0) {
                --fallas().aperturasFallidas;
                ado::Error error;
                error.Number = fallas().numeroApertura;
                error.NativeError = 17;
                error.SQLState = QStringLiteral("08001");
                error.Description =
                    QStringLiteral("[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist "
                                   "or access denied.");
                throw ado::detail::ProviderFailure(fallas().numeroApertura, {error});
            }
            QString real = cadena;
            real.replace(QStringLiteral("SQLiteConFallas"), QStringLiteral("SQLite"), Qt::CaseInsensitive);
            return std::unique_ptr<ado::detail::Session>(
                new SesionConFallas(ado::detail::openSession(real, QString(), QString())));
        });
    }
    ~ProveedorConFallas() { ado::detail::registerProvider(QStringLiteral("SQLiteConFallas"), {}); }
    ProveedorConFallas(const ProveedorConFallas&) = delete;
    ProveedorConFallas& operator=(const ProveedorConFallas&) = delete;
};

} // namespace data_testing
