/*
 * Bounds-checked lookup into the Errors collection, raising 3265 from "ADODB.Errors" when out of
 * range.
 */
#include "ado/errors.h"

#include "connection_state.h"

namespace ado {

const Error& Errors::Item(long index) const {
    if (index < 0 || index >= Count())
        detail::raiseAdo(errors::ItemNotFound, QStringLiteral("ADODB.Errors"));
    return records_[static_cast<std::size_t>(index)];
}

} // namespace ado
