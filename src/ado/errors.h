#pragma once

#include "ado/error.h"

#include <vector>

namespace ado {

// The Errors collection of a connection: one record per provider diagnostic of the last failed
// call, in the order the provider reported them. ADO's own run-time errors (3021, 3704 ...) are
// raised only and never recorded here.
class Errors {
public:
    long Count() const { return static_cast<long>(records_.size()); }
    // Item by zero-based position; out of range raises 3265.
    const Error& Item(long index) const;
    const Error& operator[](long index) const { return Item(index); }
    void Clear() { records_.clear(); }

    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

    // Replaces the records with the provider's report of a new failure.
    void assign(std::vector<Error> records) { records_ = std::move(records); }

private:
    std::vector<Error> records_;
};

} // namespace ado
