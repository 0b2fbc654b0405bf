#pragma once

#include <QString>

#include <vector>

namespace admin {

// A user that the demo databases bring.
struct DemoUser {
    QString name;
    QString password;
    bool administrator = false;
};

// The demo's users: an administrator and an operator (their rows come from demo.sql; the tool
// stores their enciphered passwords).
const std::vector<DemoUser>& demoUsers();

// File names inside the demo folder. The statistics database is the sibling file named like
// the statistics database itself: start-up connects to it with the main connection's server
// ("sqlite") and the database name DV_ESTADISTICAS, which the SQLite provider takes as a file
// path, relative paths from the application folder.
inline constexpr auto MainDatabaseFile = "brelkato.db";
inline constexpr auto StatisticsDatabaseFile = "DV_ESTADISTICAS";

struct DemoDatabases {
    QString mainFile;          // absolute path of the main database
    QString statisticsFile;    // absolute path of the statistics database
    QString launchText;        // opens the main database as the demo administrator
    bool alreadyThere = false; // both files were there already, as the demo made them
};

// Creates the folder when missing and, inside it, the main and statistics SQLite databases with
// the schema and the demo data; a failure removes whatever file it had created. Never overwrites:
// when both files are there already and the launch text still opens them (suite databases whose
// administrator keeps the demo's password), they are kept and given back (`alreadyThere`), so
// later runs reach the demo the same way as the first; anything else there is refused.
// Raises AdminError.
DemoDatabases createDemo(const QString& folder);

// The demo on a PostgreSQL server (`server` as the launch text writes it,
// "postgresql+host[,port]"), in the database `database` that the server's administrator made
// with its login by the suite's convention (a role named like the database, that name its
// password, owning it). Loads database/postgresql's schema and demo data in one transaction
// (a failure leaves the database as it was) and the demo users; the statistics database
// DV_ESTADISTICAS of the same server gets its table and time-out when it is there, empty.
// Never overwrites: a database with the suite's tables is kept when the launch text still signs
// in on it (`alreadyThere`) and refused otherwise. Raises AdminError.
struct ServerDemo {
    QString launchText;
    bool alreadyThere = false;
    bool statisticsLoaded = false; // DV_ESTADISTICAS got its table now
    QString statisticsNote;        // why DV_ESTADISTICAS was not used; empty when it was
};
ServerDemo createServerDemo(const QString& server, const QString& database);

// The configuration's value column holds up to this many characters.
inline constexpr qsizetype CompanyNameMaxLength = 255;

// Creates an empty main database at `path`: the suite's tables without rows, so a business starts
// on its own data (users are added with saveUser); with a company name, the configuration's
// NOMBRE key holds it (the listing prints it at its head). Creates the folder when missing; never
// overwrites. Raises AdminError.
void createEmptyDatabase(const QString& path, const QString& companyName = {});

} // namespace admin
