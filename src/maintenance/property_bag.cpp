/*
 * Keeps properties in a map by name, storing only values that differ from the default given at
 * write time, so reading an absent key returns the caller's default.
 */
#include "property_bag.h"

namespace maintenance {

platform::Value MemoryPropertyBag::ReadProperty(const QString& name,
                                                const platform::Value& defaultValue) const {
    const auto found = stored_.constFind(name);
    return found == stored_.cend() ? defaultValue : *found;
}

void MemoryPropertyBag::WriteProperty(const QString& name, const platform::Value& value,
                                      const platform::Value& defaultValue) {
    if (value == defaultValue)
        stored_.remove(name);
    else
        stored_.insert(name, value);
}

} // namespace maintenance
