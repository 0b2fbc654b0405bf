#pragma once

#include <QString>

namespace acceso {

// The platforms of the access dialog's list, by index.
enum Plataforma {
    PlataformaSqlServer = 0,
    PlataformaOracle = 1,
    PlataformaSqlite = 2,
    PlataformaPostgreSql = 3
};

inline const QString PuertoSqlServer = QStringLiteral("1433");
inline const QString PuertoPostgreSql = QStringLiteral("5432");

// A server value as the dialog's boxes show it: its platform, the text of the server box and,
// for a PostgreSQL server, the port box's (null: the port box is left as it is).
struct ServidorEnCajas {
    int plataforma = PlataformaSqlServer;
    QString servidor;
    QString puerto;
};

// The boxes for a server value: "postgresql+HOST[,PORT]" (or "postgresql" alone, this machine)
// is PostgreSQL with the host in the server box and the port in the port box; "sqlite" the
// local file; a value with "#" Oracle; anything else SQL Server, the value whole in the box.
ServidorEnCajas CajasDelServidor(const QString& valor);

// The server value the boxes name: on PostgreSQL "postgresql+HOST" with ",PORT" from the port
// box unless it is the default (a host typed with its port, or a whole "postgresql+..." value,
// is kept as typed); on the other platforms the server box's text.
QString ValorDelServidor(int plataforma, const QString& servidor, const QString& puerto);

} // namespace acceso
