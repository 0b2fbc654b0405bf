#pragma once

#include "decimal.h"

#include <QHash>
#include <QString>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace json {

class JsonObject;
class JsonArray;

// One value of a JSON tree: empty (a value that could not be read, or nothing at all), null, a
// boolean, a decimal number, a text, an object or an array. Objects and arrays are held by
// shared reference, so copying a value shares the same object or array.
class JsonValue {
public:
    enum class Kind { Empty, Null, Boolean, Number, Text, Object, Array };

    JsonValue() = default;
    static JsonValue null();
    static JsonValue fromBoolean(bool value);
    static JsonValue fromNumber(const Decimal& value);
    static JsonValue fromText(QString value);
    static JsonValue fromObject(std::shared_ptr<JsonObject> value);
    static JsonValue fromArray(std::shared_ptr<JsonArray> value);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isText() const { return kind() == Kind::Text; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isArray() const { return kind() == Kind::Array; }

    // The value of its kind; asking a value for another kind raises type mismatch (13).
    bool toBoolean() const;
    const Decimal& toNumber() const;
    const QString& toText() const;
    const JsonObject& toObject() const;
    const JsonArray& toArray() const;

private:
    struct NullTag {};
    using Data = std::variant<std::monostate, NullTag, bool, Decimal, QString, std::shared_ptr<JsonObject>,
                              std::shared_ptr<JsonArray>>;
    explicit JsonValue(Data data) : data_(std::move(data)) {}

    Data data_;
};

// A JSON object: members keyed by text, keys unique and compared exactly (letter case matters),
// kept in the order they were added.
class JsonObject {
public:
    using Member = std::pair<QString, JsonValue>;

    qsizetype Count() const { return static_cast<qsizetype>(members_.size()); }
    bool Exists(const QString& key) const { return find(key) != nullptr; }
    // The member's value, or nullptr when there is no such member.
    const JsonValue* find(const QString& key) const;
    // The member's value, or an empty value when there is no such member.
    const JsonValue& Item(const QString& key) const;
    // Adds a member at the end; a key already present raises error 457 and adds nothing.
    void Add(QString key, JsonValue value);

    const std::vector<Member>& members() const { return members_; }
    auto begin() const { return members_.cbegin(); }
    auto end() const { return members_.cend(); }

    // Moves the members into a new object whose storage is just large enough. This object is left
    // empty with its storage kept, so that a reader can collect the next object in it.
    std::shared_ptr<JsonObject> takeCompact();

private:
    // Small objects are searched from the front; larger ones keep an index of their keys.
    static constexpr std::size_t kIndexedFrom = 16;

    std::vector<Member> members_;
    QHash<QString, std::size_t> index_;
};

// A JSON array: values in order, positions counted from 1.
class JsonArray {
public:
    qsizetype Count() const { return static_cast<qsizetype>(items_.size()); }
    // The value at a 1-based position; a position outside 1 to Count raises error 9.
    const JsonValue& Item(qsizetype position) const;
    void Add(JsonValue value) { items_.push_back(std::move(value)); }

    // Moves the values into a new array whose storage is just large enough. This array is left
    // empty with its storage kept, so that a reader can collect the next array in it.
    std::shared_ptr<JsonArray> takeCompact();

    const std::vector<JsonValue>& items() const { return items_; }
    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

private:
    std::vector<JsonValue> items_;
};

} // namespace json
