/*
 * JsonValue holds one kind of value in a variant; the factory functions build each kind, and each
 * to* accessor returns the held value or raises Type mismatch for any other kind. Objects and
 * arrays are held through shared pointers. JsonObject keeps its members in a vector in the order
 * added and, from kIndexedFrom members on, also a hash index from key to position. takeCompact
 * moves collected contents into a new container reserved to their exact size and leaves the source
 * empty for further use.
 */
#include "json_value.h"

#include "platform/runtime_error.h"

#include <iterator>

namespace json {

namespace {

[[noreturn]] void raiseTypeMismatch() {
    throw platform::RuntimeError(platform::errors::TypeMismatch, QStringLiteral("Type mismatch"));
}

// The platform's error for a key added twice to a keyed collection.
constexpr long kKeyAlreadyExists = 457;

// A function-local static lets Item return a reference for a missing key without building a value
// on each call.
const JsonValue& emptyValue() {
    static const JsonValue empty;
    return empty;
}

} // namespace

// The tag gives null its own alternative, apart from the default-constructed value.
JsonValue JsonValue::null() {
    return JsonValue(Data(NullTag{}));
}
JsonValue JsonValue::fromBoolean(bool value) {
    return JsonValue(Data(value));
}
JsonValue JsonValue::fromNumber(const Decimal& value) {
    return JsonValue(Data(value));
}
JsonValue JsonValue::fromText(QString value) {
    return JsonValue(Data(std::move(value)));
}
JsonValue JsonValue::fromObject(std::shared_ptr<JsonObject> value) {
    return JsonValue(Data(std::move(value)));
}
JsonValue JsonValue::fromArray(std::shared_ptr<JsonArray> value) {
    return JsonValue(Data(std::move(value)));
}

bool JsonValue::toBoolean() const {
    if (const auto* value = std::get_if<bool>(&data_))
        return *value;
    raiseTypeMismatch();
}
const Decimal& JsonValue::toNumber() const {
    if (const auto* value = std::get_if<Decimal>(&data_))
        return *value;
    raiseTypeMismatch();
}
const QString& JsonValue::toText() const {
    if (const auto* value = std::get_if<QString>(&data_))
        return *value;
    raiseTypeMismatch();
}
const JsonObject& JsonValue::toObject() const {
    if (const auto* value = std::get_if<std::shared_ptr<JsonObject>>(&data_))
        return **value;
    raiseTypeMismatch();
}
const JsonArray& JsonValue::toArray() const {
    if (const auto* value = std::get_if<std::shared_ptr<JsonArray>>(&data_))
        return **value;
    raiseTypeMismatch();
}

const JsonValue* JsonObject::find(const QString& key) const {
    // Below kIndexedFrom members the index is empty, so a linear scan is the only lookup.
    if (members_.size() < kIndexedFrom) {
        for (const Member& member : members_) {
            if (member.first == key)
                return &member.second;
        }
        return nullptr;
    }
    const auto found = index_.constFind(key);
    return found == index_.cend() ? nullptr : &members_[*found].second;
}

const JsonValue& JsonObject::Item(const QString& key) const {
    const JsonValue* value = find(key);
    return value ? *value : emptyValue();
}

void JsonObject::Add(QString key, JsonValue value) {
    // A duplicate key raises 457; in the parser this ends the object being read.
    if (find(key))
        throw platform::RuntimeError(kKeyAlreadyExists,
                                     QStringLiteral("This key is already associated with an element of "
                                                    "this collection"));
    // When the member about to be added is the kIndexedFrom-th, the existing ones are indexed
    // first; from then on each Add indexes only its own key, so the index always covers every
    // member once it is used.
    if (members_.size() + 1 == kIndexedFrom) {
        index_.reserve(static_cast<qsizetype>(2 * kIndexedFrom));
        for (std::size_t k = 0; k < members_.size(); ++k)
            index_.insert(members_[k].first, k);
    }
    if (members_.size() + 1 >= kIndexedFrom)
        index_.insert(key, members_.size());
    members_.emplace_back(std::move(key), std::move(value));
}

// The members are moved, not copied, and the source is cleared with its index taken, so a later
// Add on it starts from an empty, unindexed object.
std::shared_ptr<JsonObject> JsonObject::takeCompact() {
    auto compact = std::make_shared<JsonObject>();
    compact->members_.reserve(members_.size());
    std::move(members_.begin(), members_.end(), std::back_inserter(compact->members_));
    members_.clear();
    compact->index_ = std::exchange(index_, {});
    return compact;
}

std::shared_ptr<JsonArray> JsonArray::takeCompact() {
    auto compact = std::make_shared<JsonArray>();
    compact->items_.reserve(items_.size());
    std::move(items_.begin(), items_.end(), std::back_inserter(compact->items_));
    items_.clear();
    return compact;
}

const JsonValue& JsonArray::Item(qsizetype position) const {
    // Positions are 1-based: Item(1) is the first item and Item(Count()) the last; 0 or anything
    // past Count() raises Subscript out of range.
    if (position < 1 || position > Count())
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"));
    return items_[static_cast<std::size_t>(position - 1)];
}

} // namespace json
