#pragma once

#include "platform/value.h"

#include <QMap>
#include <QString>

namespace maintenance {

// The store in which a host window keeps the properties of the controls it carries, so that a
// control comes back as the window was designed. A property is written together with its default;
// a value equal to the default is not kept, and reading a key that is not kept gives the default.
class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    virtual platform::Value ReadProperty(const QString& name, const platform::Value& defaultValue) const = 0;
    virtual void WriteProperty(const QString& name, const platform::Value& value,
                               const platform::Value& defaultValue) = 0;
};

// A property bag held in memory; the host persists `stored()` the way it likes.
class MemoryPropertyBag : public PropertyBag {
public:
    platform::Value ReadProperty(const QString& name, const platform::Value& defaultValue) const override;
    void WriteProperty(const QString& name, const platform::Value& value,
                       const platform::Value& defaultValue) override;

    // The keys kept and their values.
    const QMap<QString, platform::Value>& stored() const { return stored_; }

private:
    QMap<QString, platform::Value> stored_;
};

} // namespace maintenance
