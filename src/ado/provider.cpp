/*
 * Raises ADO's own errors and a provider's failures as runtime errors, hands out a memory cursor's
 * rows, and chooses the session that opens a connection string. openSession looks first among the
 * openers registered by name, then sends SQLite, Jet and ACE providers to a SQLite file, and any
 * other provider to ODBC. A provider's failure keeps its error records: ConnectionState::raise
 * copies them into the connection's errors before it throws, with the first record's description
 * and source.
 */
#include "provider.h"

#include "connection_state.h"
#include "connection_string.h"
#include "odbc/odbc_session.h"
#include "sqlite/sqlite_session.h"

namespace ado::detail {

ProviderFailure::ProviderFailure(long number, std::vector<Error> records)
    : number_(number), records_(std::move(records)), what_(description().toStdString()) {}

// With no records the description is empty, and so is the text that what_ holds.
QString ProviderFailure::description() const {
    return records_.empty() ? QString() : records_.front().Description;
}

bool MemoryCursor::fetch(Row& row) {
    // Once every row has been handed out, fetch returns false and leaves row untouched.
    if (next_ >= rows_.size())
        return false;
    // Each row is handed out once (the cursor reads forward only): moved, not copied.
    row = std::move(rows_[next_++]);
    return true;
}

Session& ConnectionState::requireSession() {
    // With no open session, ADO's "connection unusable" error is raised instead of a missing
    // session being used.
    if (!session)
        raiseAdo(errors::ConnectionUnusable, QStringLiteral("ADODB.Connection"));
    return *session;
}

void ConnectionState::raise(const ProviderFailure& failure) {
    errors.assign(failure.records());
    const QString source = failure.records().empty() ? QString() : failure.records().front().Source;
    throw platform::RuntimeError(failure.number(), failure.description(), source);
}

void raiseAdo(long number, const QString& source) {
    QString text;
    // Every path ends in a throw: a known number gets ADO's own message, and any other number gets
    // "ADO error" followed by that number.
    switch (number) {
    case errors::NoCurrentRecord:
        text = QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                              "operation requires a current record.");
        break;
    case errors::NotAllowedInContext:
        text = QStringLiteral("Operation is not allowed in this context.");
        break;
    case errors::NotUpdatable:
        text = QStringLiteral("Current Recordset does not support updating. This may be a limitation of the "
                              "provider, or of the selected locktype.");
        break;
    case errors::ItemNotFound:
        text = QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                              "ordinal.");
        break;
    case errors::WrongType:
        text =
            QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                           "with one another.");
        break;
    case errors::ObjectClosed:
        text = QStringLiteral("Operation is not allowed when the object is closed.");
        break;
    case errors::ObjectOpen:
        text = QStringLiteral("Operation is not allowed when the object is open.");
        break;
    case errors::ConnectionUnusable:
        text =
            QStringLiteral("The connection cannot be used to perform this operation. It is either closed or "
                           "invalid in this context.");
        break;
    case errors::CantFetchBackward:
        text = QStringLiteral("Rowset does not support fetching backward.");
        break;
    default:
        text = QStringLiteral("ADO error %1").arg(number);
    }
    throw platform::RuntimeError(number, text, source);
}

namespace {
std::vector<std::pair<QString, SessionOpener>>& registeredProviders() {
    // A function-local static exists from its first use, so providers can register before any
    // connection opens.
    static std::vector<std::pair<QString, SessionOpener>> providers;
    return providers;
}

bool isJet(const QString& provider) {
    return provider.startsWith(QStringLiteral("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive) ||
           provider.startsWith(QStringLiteral("Microsoft.ACE.OLEDB"), Qt::CaseInsensitive);
}
} // namespace

void registerProvider(const QString& name, SessionOpener opener) {
    auto& providers = registeredProviders();
    // A name is kept once, whatever its letter case: registering it again replaces the earlier
    // opener, and a null opener only removes it.
    std::erase_if(providers,
                  [&](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (opener)
        providers.emplace_back(name, std::move(opener));
}

std::unique_ptr<Session> openSession(const QString& connectionString, const QString& userId,
                                     const QString& password) {
    const ConnectionString parsed = ConnectionString::parse(connectionString);
    const QString provider = parsed.value(QStringLiteral("Provider")).value_or(QString());
    // A registered opener wins over the built-in providers, even under the name "SQLite".
    for (const auto& [name, opener] : registeredProviders()) {
        if (provider.compare(name, Qt::CaseInsensitive) == 0)
            return opener(connectionString, userId, password);
    }
    if (provider.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0 || isJet(provider)) {
        // The file's path comes from any of these keys; when the string has none of them, an empty
        // path is passed on.
        const QString path =
            parsed.valueOf({"Data Source", "DataSource", "Database", "DBQ"}).value_or(QString());
        return openSqliteSession(path);
    }
    // A string with no Provider key also ends here.
    return openOdbcSession(connectionString, userId, password);
}

} // namespace ado::detail
