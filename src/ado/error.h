#pragma once

#include <QString>

namespace ado {

// One record of a connection's Errors collection: what the provider reported for one diagnostic.
struct Error {
    long Number = 0;      // the ADO error number raised for the failure (e.g. -2147217873)
    long NativeError = 0; // the database's own number (e.g. 2627 duplicate key)
    QString SQLState;     // five-character SQLSTATE (e.g. "23000")
    QString Description;
    QString Source; // the provider that reported it
};

} // namespace ado
