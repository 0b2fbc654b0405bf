#pragma once

#include "ado/constants.h"
#include "ado/errors.h"
#include "provider.h"

#include "platform/runtime_error.h"

#include <memory>

namespace ado::detail {

// What a Connection and the recordsets opened on it share: the provider session, the Errors
// collection and the properties.
struct ConnectionState {
    std::unique_ptr<Session> session;
    Errors errors;
    QString connectionString;
    QString defaultDatabase;
    long cursorLocation = adUseServer;
    long commandTimeout = 30;
    long isolationLevel = adXactReadCommitted;
    long transactionLevel = 0;

    // The open session; 3709 when the connection is closed.
    Session& requireSession();

    // Runs a provider call: the Errors collection is cleared first, and a provider failure leaves
    // its records there and is raised as the run-time error.
    template <typename Call> auto call(Call&& provider) -> decltype(provider()) {
        errors.Clear();
        try {
            return provider();
        } catch (const ProviderFailure& failure) {
            raise(failure);
        }
    }
    // The same for reading rows of an open result: a failure replaces the records, but reading
    // does not clear those a failed statement left for the caller to inspect.
    template <typename Call> auto read(Call&& provider) -> decltype(provider()) {
        try {
            return provider();
        } catch (const ProviderFailure& failure) {
            raise(failure);
        }
    }
    [[noreturn]] void raise(const ProviderFailure& failure);
};

[[noreturn]] void raiseAdo(long number, const QString& source = QStringLiteral("ADODB.Recordset"));

} // namespace ado::detail
