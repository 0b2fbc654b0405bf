#include "json_parser.h"

#include "string_builder.h"

#include "platform/error_styles.h"

#include <algorithm>
#include <array>
#include <deque>

namespace json {

namespace {

// The error text of the last parse, shared by the module.
QString gErroresJSON;

const QString kLineEnd = QStringLiteral("\r\n");

// Messages quote the text that follows a fault. The quote is cut at this length, so that a long
// document with many faults cannot make the error text grow with the square of its size.
constexpr qsizetype kMaxQuoted = 200;

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The readers share the text and a position in it. Positions are 0-based here and written
// 1-based in the messages.
class LectorJSON {
public:
    explicit LectorJSON(const QString& text) : text_(text), chars_(text.constData()), size_(text.size()) {}

    qsizetype position = 0;

    void SaltarBlancosJSON();
    JsonValue LeerValorJSON();
    JsonValue LeerObjetoJSON();
    JsonValue LeerArregloJSON();
    QString LeerTextoJSON();
    JsonValue LeerNumeroJSON();
    JsonValue LeerLogicoJSON();
    JsonValue LeerNuloJSON();
    QString LeerClaveJSON();

    bool atEnd() const { return position >= size_; }
    char16_t current() const { return chars_[position].unicode(); }

private:
    void addMessage(const QString& message) { gErroresJSON += message + kLineEnd; }
    QString positionText() const { return QString::number(position + 1); }
    // The text from the position on (cut at kMaxQuoted), the 20 characters from the position, and
    // the last 20 characters of the text.
    QString rest() const { return text_.mid(position, kMaxQuoted); }
    QString next20() const { return text_.mid(position, 20); }
    QString last20() const { return text_.right(20); }
    bool startsWith(QStringView word) const {
        return QStringView(chars_ + position, std::min(size_ - position, word.size())) == word;
    }

    // Counts one more container; past the limit the parse stops with a message.
    bool enterContainer();
    void leaveContainer() { --depth_; }

    const QString& text_;
    const QChar* chars_;
    qsizetype size_;
    int depth_ = 0;
    // Set when the nesting limit is passed: every reader then returns what it has.
    bool stopped_ = false;
    // Collects the strings that hold escapes; kept for the whole parse, emptied for each string.
    cStringBuilder builder_;

    // Objects and arrays are collected in storage kept for the whole parse, one per nesting level,
    // and moved into storage of their exact size once read: one allocation for each.
    JsonObject& collectingObject();
    JsonArray& collectingArray();
    std::deque<JsonObject> objects_;
    std::deque<JsonArray> arrays_;

    // Keys repeat from one object to the next: the last key seen in each slot is shared instead of
    // allocating the same text again.
    QString sharedKey(const QChar* chars, qsizetype length);
    std::array<QString, 256> keys_;
};

JsonObject& LectorJSON::collectingObject() {
    while (objects_.size() <= static_cast<std::size_t>(depth_))
        objects_.emplace_back();
    JsonObject& object = objects_[static_cast<std::size_t>(depth_)];
    if (object.Count() > 0) // left over by a failure that escaped the reader
        (void)object.takeCompact();
    return object;
}

JsonArray& LectorJSON::collectingArray() {
    while (arrays_.size() <= static_cast<std::size_t>(depth_))
        arrays_.emplace_back();
    JsonArray& array = arrays_[static_cast<std::size_t>(depth_)];
    if (array.Count() > 0)
        (void)array.takeCompact();
    return array;
}

QString LectorJSON::sharedKey(const QChar* chars, qsizetype length) {
    std::size_t hash = static_cast<std::size_t>(length);
    for (qsizetype k = 0; k < length; ++k)
        hash = hash * 31 + chars[k].unicode();
    QString& slot = keys_[hash % keys_.size()];
    if (QStringView(slot) != QStringView(chars, length))
        slot = QString(chars, length);
    return slot;
}

bool LectorJSON::enterContainer() {
    if (++depth_ <= MaxNestingJSON)
        return true;
    addMessage(QStringLiteral("Nesting deeper than %1 levels at position ").arg(MaxNestingJSON) +
               positionText() + QStringLiteral(" : ") + next20());
    stopped_ = true;
    --depth_;
    return false;
}

// Blanks, parentheses and comments. A "/" or "*" just taken sets the mark; a second "/" starts a
// line comment, "*" after the mark starts a block comment, which ends at a "/" taken while the
// mark is set. A lone "/" or "*" is passed over.
void LectorJSON::SaltarBlancosJSON() {
    bool mark = false;
    bool comment = false;
    bool block = false;
    for (; position < size_; ++position) {
        switch (chars_[position].unicode()) {
        case u'\r':
        case u'\n':
            if (!block) {
                mark = false;
                comment = false;
            }
            break;
        case u'\t':
        case u' ':
        case u'(':
        case u')':
            break;
        case u'/':
            if (!block && mark) {
                mark = false;
                comment = true;
            } else if (!block) {
                mark = true;
                comment = false;
            } else if (mark) {
                block = false;
                mark = false;
                comment = false;
            }
            break;
        case u'*':
            if (mark) {
                mark = false;
                comment = true;
                block = true;
            } else {
                mark = true;
            }
            break;
        default:
            if (!comment)
                return;
            break;
        }
    }
}

JsonValue LectorJSON::LeerValorJSON() {
    SaltarBlancosJSON();
    if (atEnd())
        return LeerNumeroJSON();
    switch (current()) {
    case u'{':
        return LeerObjetoJSON();
    case u'[':
        return LeerArregloJSON();
    case u'"':
    case u'\'':
        return JsonValue::fromText(LeerTextoJSON());
    case u't':
    case u'f':
        return LeerLogicoJSON();
    case u'n':
        return LeerNuloJSON();
    default:
        return LeerNumeroJSON();
    }
}

JsonValue LectorJSON::LeerObjetoJSON() {
    SaltarBlancosJSON();
    if (atEnd() || current() != u'{') {
        addMessage(QStringLiteral("Invalid Object at position ") + positionText() + QStringLiteral(" : ") +
                   rest());
        return JsonValue::fromObject(std::make_shared<JsonObject>());
    }
    if (!enterContainer())
        return JsonValue::fromObject(std::make_shared<JsonObject>());
    JsonObject& object = collectingObject();
    ++position;
    while (!stopped_) {
        SaltarBlancosJSON();
        if (!atEnd() && current() == u'}') {
            ++position;
            break;
        }
        if (!atEnd() && current() == u',') {
            // A comma goes straight on to a key: a "}" right after it is read as part of the key.
            ++position;
            SaltarBlancosJSON();
        } else if (atEnd()) {
            addMessage(QStringLiteral("Missing '}': ") + last20());
            break;
        }
        const QString key = LeerClaveJSON();
        struct Pending {
            JsonObject* object;
            const QString* key;
        } pending{&object, &key};
        // A value that cannot be read (a number) or a key added twice ends the object.
        if (const auto failure =
                platform::tryStep([this, &pending] { pending.object->Add(*pending.key, LeerValorJSON()); })) {
            addMessage(failure->Description + QStringLiteral(": ") + key);
            break;
        }
    }
    leaveContainer();
    return JsonValue::fromObject(object.takeCompact());
}

JsonValue LectorJSON::LeerArregloJSON() {
    SaltarBlancosJSON();
    if (atEnd() || current() != u'[') {
        addMessage(QStringLiteral("Invalid Array at position ") + positionText() + QStringLiteral(" : ") +
                   next20());
        return JsonValue::fromArray(std::make_shared<JsonArray>());
    }
    if (!enterContainer())
        return JsonValue::fromArray(std::make_shared<JsonArray>());
    JsonArray& array = collectingArray();
    ++position;
    while (!stopped_) {
        SaltarBlancosJSON();
        if (!atEnd() && current() == u']') {
            ++position;
            break;
        }
        if (!atEnd() && current() == u',') {
            ++position;
            SaltarBlancosJSON();
        } else if (atEnd()) {
            addMessage(QStringLiteral("Missing ']': ") + last20());
            break;
        }
        const qsizetype before = position;
        if (const auto failure = platform::tryStep([this, list = &array] { list->Add(LeerValorJSON()); })) {
            addMessage(failure->Description + QStringLiteral(": ") + next20());
            break;
        }
        // An unreadable true, false or null leaves the position where it was; reading it again
        // would never end. Its message is written: the array ends here.
        if (position == before && !atEnd())
            break;
    }
    leaveContainer();
    return JsonValue::fromArray(array.takeCompact());
}

QString LectorJSON::LeerTextoJSON() {
    SaltarBlancosJSON();
    if (atEnd())
        return QString();
    const char16_t quote = current();
    ++position;

    // Most strings hold no escape: they are taken from the text in one piece.
    const qsizetype start = position;
    while (position < size_ && chars_[position] != quote && chars_[position] != u'\\')
        ++position;
    if (atEnd())
        return QString(chars_ + start, position - start); // not closed: what was collected
    if (current() == quote) {
        QString plain(chars_ + start, position - start);
        ++position;
        return plain;
    }

    builder_.Remove(0, builder_.Length());
    builder_.Append(QStringView(chars_ + start, position - start));
    while (!atEnd()) {
        const char16_t c = current();
        if (c == quote) {
            ++position;
            break;
        }
        if (c != u'\\') {
            const qsizetype run = position;
            while (position < size_ && chars_[position] != quote && chars_[position] != u'\\')
                ++position;
            builder_.Append(QStringView(chars_ + run, position - run));
            continue;
        }
        ++position;
        if (atEnd())
            break;
        const char16_t e = current();
        char16_t added = 0;
        switch (e) {
        case u'"':
        case u'\\':
        case u'/':
        case u'\'':
            added = e;
            break;
        case u'b':
            added = 0x08;
            break;
        case u'f':
            added = 0x0C;
            break;
        case u'n':
            added = 0x0A;
            break;
        case u'r':
            added = 0x0D;
            break;
        case u't':
            added = 0x09;
            break;
        case u'u': {
            // Up to four hexadecimal digits, read as far as they go; none gives character 0.
            char16_t code = 0;
            for (qsizetype k = position + 1; k < std::min(position + 5, size_); ++k) {
                const int digit = hexDigit(chars_[k].unicode());
                if (digit < 0)
                    break;
                code = static_cast<char16_t>(code * 16 + digit);
            }
            builder_.Append(QStringView(&code, 1));
            position = std::min(position + 5, size_);
            continue;
        }
        default:
            // Any other escaped character is read as itself on the next turn; the backslash is dropped.
            continue;
        }
        builder_.Append(QStringView(&added, 1));
        ++position;
    }
    return builder_.toString();
}

JsonValue LectorJSON::LeerNumeroJSON() {
    SaltarBlancosJSON();
    const qsizetype start = position;
    while (position < size_) {
        const char16_t c = current();
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E'))
            break;
        ++position;
    }
    if (atEnd())
        return JsonValue(); // the text ended inside the number: nothing is converted
    return JsonValue::fromNumber(Decimal::parse(QStringView(chars_ + start, position - start)));
}

JsonValue LectorJSON::LeerLogicoJSON() {
    SaltarBlancosJSON();
    if (startsWith(u"true")) {
        position += 4;
        return JsonValue::fromBoolean(true);
    }
    if (startsWith(u"false")) {
        position += 5;
        return JsonValue::fromBoolean(false);
    }
    addMessage(QStringLiteral("Invalid Boolean at position ") + positionText() + QStringLiteral(" : ") +
               rest());
    return JsonValue::fromBoolean(false);
}

JsonValue LectorJSON::LeerNuloJSON() {
    SaltarBlancosJSON();
    if (startsWith(u"null")) {
        position += 4;
        return JsonValue::null();
    }
    addMessage(QStringLiteral("Invalid null value at position ") + positionText() + QStringLiteral(" : ") +
               rest());
    return JsonValue();
}

// A key ends at a ":" outside quotes. Quotes of either kind may open and close anywhere and are
// never part of the key; blanks, tabs and line breaks are dropped even inside quotes; a backslash
// is an ordinary character.
QString LectorJSON::LeerClaveJSON() {
    SaltarBlancosJSON();

    // The usual key, "name": with nothing to drop, is taken from the text in one piece.
    if (!atEnd() && current() == u'"') {
        qsizetype end = position + 1;
        while (end < size_) {
            const char16_t c = chars_[end].unicode();
            if (c == u'"' || c == u'\'' || c == u':' || c == u'\r' || c == u'\n' || c == u'\t' || c == u' ')
                break;
            ++end;
        }
        if (end + 1 < size_ && chars_[end] == u'"' && chars_[end + 1] == u':') {
            QString key = sharedKey(chars_ + position + 1, end - position - 1);
            position = end + 2;
            return key;
        }
    }

    QString key;
    bool inDoubleQuotes = false;
    bool inApostrophes = false;
    while (!atEnd()) {
        const char16_t c = current();
        if (c == u'"' || c == u'\'') {
            ++position;
            bool& flag = c == u'"' ? inDoubleQuotes : inApostrophes;
            flag = !flag;
            if (!flag) {
                SaltarBlancosJSON();
                if (atEnd() || current() != u':') {
                    addMessage(QStringLiteral("Invalid Key at position ") + positionText() +
                               QStringLiteral(" : ") + key);
                    return key;
                }
            }
        } else if (c == u':') {
            ++position;
            if (!inDoubleQuotes && !inApostrophes)
                return key;
            key += QChar(c);
        } else if (c == u'\r' || c == u'\n' || c == u'\t' || c == u' ') {
            ++position;
        } else {
            key += QChar(c);
            ++position;
        }
    }
    return key;
}

} // namespace

JsonValue AnalizarJSON(const QString& text) {
    JsonValue result;
    LectorJSON lector(text);
    // Errors raised here are ignored: each step runs whatever happened in the one before.
    platform::runIgnoringErrors({
        [] { gErroresJSON.clear(); },
        [&] {
            lector.position = 0;
            lector.SaltarBlancosJSON();
        },
        [&] {
            if (!lector.atEnd() && lector.current() == u'{')
                result = lector.LeerObjetoJSON();
            else if (!lector.atEnd() && lector.current() == u'[')
                result = lector.LeerArregloJSON();
            else
                gErroresJSON = QStringLiteral("Invalid JSON");
        },
    });
    return result;
}

QString ErroresJSON() {
    return gErroresJSON;
}

} // namespace json
