/*
 * Implements the ADO-style Connection over a shared ConnectionState that holds the session, the
 * settings and the Errors collection. Open creates the session from the connection string and
 * applies the stored time-out and default database. Execute, the transaction calls and OpenSchema
 * require an open session and run provider work through state_->call. Settings stored in the state
 * outlive Close and reach the next session. OpenSchema answers two schema queries with an
 * in-memory cursor filtered by the restrictions; recordsets receive the shared state.
 */
#include "ado/connection.h"

#include "connection_state.h"
#include "recordset_core.h"

namespace ado {

using detail::ConnectionState;

namespace {
const QString connectionSource = QStringLiteral("ADODB.Connection");

// An empty or null restriction, or one whose text is empty, matches everything. Otherwise the
// comparison ignores case, so "ta_usuarios" finds TA_USUARIOS.
bool matches(const platform::Value& restriction, const QString& text) {
    if (restriction.isEmpty() || restriction.isNull())
        return true;
    const QString wanted = restriction.toText();
    return wanted.isEmpty() || wanted.compare(text, Qt::CaseInsensitive) == 0;
}

// A catalogue restriction says nothing to a provider without catalogues (one SQLite file is one
// database): it matches there whatever it names.
bool matchesCatalog(const platform::Value& restriction, const QString& catalog) {
    return catalog.isEmpty() || matches(restriction, catalog);
}

// Restrictions may be shorter than four, and a missing position reads as the empty value, which
// matches all. The static keeps the returned reference valid.
const platform::Value& restrictionAt(const std::vector<platform::Value>& restrictions, std::size_t i) {
    static const platform::Value none;
    return i < restrictions.size() ? restrictions[i] : none;
}

// A null text becomes a database null, while an empty but non-null text stays an empty string.
platform::Value textOrNull(const QString& text) {
    return text.isNull() ? platform::Value::null() : platform::Value(text);
}

detail::Column textColumn(const char* name, long size = 128) {
    return detail::Column{QString::fromLatin1(name), adVarWChar, size, 0, 0, {}, {}};
}
detail::Column longColumn(const char* name, int type = adInteger) {
    return detail::Column{QString::fromLatin1(name), type, 4, 10, 0, {}, {}};
}
} // namespace

Connection::Connection() : state_(std::make_shared<ConnectionState>()) {}

Connection::~Connection() {
    closeQuietly();
}

// The moved-from object gets a fresh closed state rather than none, so its destructor and State()
// still work on it.
Connection::Connection(Connection&& other) noexcept : state_(std::move(other.state_)) {
    other.state_ = std::make_shared<ConnectionState>();
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The current session is closed first, rolling back any open transaction, before this
        // object takes the other's state.
        closeQuietly();
        state_ = std::move(other.state_);
        other.state_ = std::make_shared<ConnectionState>();
    }
    return *this;
}

void Connection::Open(const QString& connectionString, const QString& userId, const QString& password,
                      long /*options*/) {
    // Opening twice raises ObjectOpen instead of replacing the session.
    if (state_->session)
        detail::raiseAdo(errors::ObjectOpen, connectionSource);
    // An empty argument reuses the string stored earlier, by setConnectionString or a previous
    // Open.
    if (!connectionString.isEmpty())
        state_->connectionString = connectionString;
    state_->transactionLevel = 0;
    state_->session =
        state_->call([&] { return detail::openSession(state_->connectionString, userId, password); });
    // If applying the time-out or default database fails, the session is dropped, so the
    // connection stays closed and can be opened again.
    try {
        state_->call([&] {
            state_->session->setCommandTimeout(state_->commandTimeout);
            if (!state_->defaultDatabase.isEmpty())
                state_->session->setDefaultDatabase(state_->defaultDatabase);
        });
    } catch (...) {
        state_->session.reset();
        throw;
    }
}

void Connection::Close() {
    // Close on a closed connection raises ObjectClosed; closeQuietly is the form that never
    // raises.
    if (!state_->session)
        detail::raiseAdo(errors::ObjectClosed, connectionSource);
    closeQuietly();
}

void Connection::closeQuietly() noexcept {
    if (!state_ || !state_->session)
        return;
    try {
        // An open transaction is rolled back before the session goes. transactionLevel returns to
        // 0 even when the rollback fails.
        if (state_->session->inTransaction())
            state_->session->rollback();
    } catch (...) {
        // The session closes below whatever the rollback said; closing also ends the transaction.
    }
    state_->session.reset();
    state_->transactionLevel = 0;
}

long Connection::State() const {
    return state_->session ? adStateOpen : adStateClosed;
}

Recordset Connection::Execute(const QString& commandText, long* recordsAffected, long /*options*/) {
    detail::Session& session = state_->requireSession();
    detail::ExecuteResult result = state_->call([&] { return session.execute(commandText); });
    if (recordsAffected)
        *recordsAffected = result.affected < 0 ? 0 : result.affected;
    Recordset recordset;
    // Only a statement that yields a cursor gets a forward-only, read-only recordset; any other
    // gets the default-constructed Recordset.
    if (result.cursor)
        recordset.core_->openOn(state_, std::move(result.cursor), commandText, adOpenForwardOnly,
                                adLockReadOnly);
    return recordset;
}

long Connection::BeginTrans() {
    detail::Session& session = state_->requireSession();
    state_->call([&] { session.beginTransaction(); });
    // Each BeginTrans raises the level and returns it, 1 for the first. CommitTrans and
    // RollbackTrans set it back to 0 rather than lowering it by one.
    return ++state_->transactionLevel;
}

void Connection::CommitTrans() {
    detail::Session& session = state_->requireSession();
    state_->call([&] { session.commit(); });
    state_->transactionLevel = 0;
}

void Connection::RollbackTrans() {
    detail::Session& session = state_->requireSession();
    state_->call([&] { session.rollback(); });
    state_->transactionLevel = 0;
}

ado::Errors& Connection::Errors() {
    return state_->errors;
}
const ado::Errors& Connection::Errors() const {
    return state_->errors;
}

long Connection::CursorLocation() const {
    return state_->cursorLocation;
}
void Connection::setCursorLocation(long location) {
    // Besides adUseServer and adUseClient, the value 1 is accepted; anything else raises
    // WrongType.
    if (location != adUseServer && location != adUseClient && location != 1)
        detail::raiseAdo(errors::WrongType, connectionSource);
    state_->cursorLocation = location;
}

long Connection::CommandTimeout() const {
    return state_->commandTimeout;
}
void Connection::setCommandTimeout(long seconds) {
    // A negative time-out raises WrongType. The value is stored, then pushed to an open session,
    // and Open applies it to later sessions.
    if (seconds < 0)
        detail::raiseAdo(errors::WrongType, connectionSource);
    state_->commandTimeout = seconds;
    if (state_->session)
        state_->call([&] { state_->session->setCommandTimeout(seconds); });
}

long Connection::IsolationLevel() const {
    return state_->isolationLevel;
}
void Connection::setIsolationLevel(long level) {
    // Stored whether or not a session is open, and applied only to a session that is open now.
    state_->isolationLevel = level;
    if (state_->session)
        state_->call([&] { state_->session->setIsolationLevel(level); });
}

QString Connection::DefaultDatabase() const {
    if (state_->session)
        return state_->session->defaultDatabase();
    return state_->defaultDatabase;
}
void Connection::setDefaultDatabase(const QString& database) {
    // The session is changed first, so a failure there leaves the stored name as it was.
    if (state_->session)
        state_->call([&] { state_->session->setDefaultDatabase(database); });
    state_->defaultDatabase = database;
}

QString Connection::ConnectionString() const {
    return state_->connectionString;
}
void Connection::setConnectionString(const QString& connectionString) {
    if (state_->session)
        detail::raiseAdo(errors::ObjectOpen, connectionSource);
    state_->connectionString = connectionString;
}

QString Connection::Provider() const {
    return state_->session ? state_->session->providerName() : QString();
}

Recordset Connection::OpenSchema(long schema, const std::vector<platform::Value>& restrictions) {
    detail::Session& session = state_->requireSession();
    std::vector<detail::Column> columns;
    std::vector<detail::Row> rows;
    // Every table of the session is listed, then filtered by catalogue, schema, name and type at
    // restriction positions 0 to 3.
    if (schema == adSchemaTables) {
        columns = {textColumn("TABLE_CATALOG"), textColumn("TABLE_SCHEMA"), textColumn("TABLE_NAME"),
                   textColumn("TABLE_TYPE")};
        const auto tables = state_->call([&] { return session.tables(); });
        for (const auto& table : tables) {
            if (!matchesCatalog(restrictionAt(restrictions, 0), table.catalog) ||
                !matches(restrictionAt(restrictions, 1), table.schema) ||
                !matches(restrictionAt(restrictions, 2), table.name) ||
                !matches(restrictionAt(restrictions, 3), table.type))
                continue;
            rows.push_back({textOrNull(table.catalog), textOrNull(table.schema), platform::Value(table.name),
                            platform::Value(table.type)});
        }
    } else if (schema == adSchemaColumns) {
        columns = {textColumn("TABLE_CATALOG"),
                   textColumn("TABLE_SCHEMA"),
                   textColumn("TABLE_NAME"),
                   textColumn("COLUMN_NAME"),
                   longColumn("ORDINAL_POSITION", adUnsignedInt),
                   detail::Column{QStringLiteral("IS_NULLABLE"), adBoolean, 2, 0, 0, {}, {}},
                   longColumn("DATA_TYPE", adUnsignedSmallInt),
                   longColumn("CHARACTER_MAXIMUM_LENGTH", adUnsignedInt),
                   longColumn("NUMERIC_PRECISION", adUnsignedSmallInt),
                   longColumn("NUMERIC_SCALE", adSmallInt)};
        const platform::Value& tableRestriction = restrictionAt(restrictions, 2);
        // Only the table-name restriction is passed to the session; all four positions, the name
        // included, are then filtered here.
        const QString table =
            tableRestriction.isEmpty() || tableRestriction.isNull() ? QString() : tableRestriction.toText();
        const auto found = state_->call([&] { return session.columns(table); });
        for (const auto& column : found) {
            if (!matchesCatalog(restrictionAt(restrictions, 0), column.catalog) ||
                !matches(restrictionAt(restrictions, 1), column.schema) ||
                !matches(restrictionAt(restrictions, 2), column.table) ||
                !matches(restrictionAt(restrictions, 3), column.name))
                continue;
            // CHARACTER_MAXIMUM_LENGTH is filled only for the six text types, NUMERIC_PRECISION
            // only when above zero, and NUMERIC_SCALE only for adNumeric and adDecimal; otherwise
            // each is null.
            const bool isText = column.column.type == adChar || column.column.type == adVarChar ||
                                column.column.type == adVarWChar || column.column.type == adWChar ||
                                column.column.type == adLongVarChar || column.column.type == adLongVarWChar;
            rows.push_back(
                {textOrNull(column.catalog), textOrNull(column.schema), platform::Value(column.table),
                 platform::Value(column.name), platform::Value::fromLong(column.ordinal),
                 platform::Value::fromBoolean(column.nullable), platform::Value::fromLong(column.column.type),
                 isText ? platform::Value::fromLong(column.column.definedSize) : platform::Value::null(),
                 column.column.precision > 0 ? platform::Value::fromLong(column.column.precision)
                                             : platform::Value::null(),
                 column.column.type == adNumeric || column.column.type == adDecimal
                     ? platform::Value::fromLong(column.column.scale)
                     : platform::Value::null()});
        }
    } else {
        detail::raiseAdo(errors::WrongType, connectionSource);
    }
    Recordset recordset;
    // Both schema results are static, read-only recordsets over a MemoryCursor, with no command
    // text.
    recordset.core_->openOn(state_,
                            std::make_unique<detail::MemoryCursor>(std::move(columns), std::move(rows)),
                            QString(), adOpenStatic, adLockReadOnly);
    return recordset;
}

} // namespace ado
