#pragma once

#include <QString>

#include <stdexcept>

namespace admin {

// A failure of an administrator command, with the Spanish message shown to the administrator.
// BadArguments marks a wrong call (usage text follows); anything else is a failed operation.
class AdminError : public std::runtime_error {
public:
    enum class Kind { Failure, BadArguments };

    explicit AdminError(const QString& message, Kind kind = Kind::Failure)
        : std::runtime_error(message.toStdString()), message_(message), kind_(kind) {}

    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }

private:
    QString message_;
    Kind kind_;
};

} // namespace admin
