#pragma once

#include <QString>

#include <exception>
#include <string>

namespace platform {

// A numbered run-time error, as the program's routines raise and trap them: the number the
// handlers test, the description shown to the operator and the source (routine or provider) it
// came from.
class RuntimeError : public std::exception {
public:
    RuntimeError(long number, QString description, QString source = {});

    long Number = 0;
    QString Description;
    QString Source;

    const char* what() const noexcept override { return whatText_.c_str(); }

private:
    std::string whatText_;
};

// The source an error's dialog title names: the error's own, or the program's name for an error
// the program raised itself (one without a source), as the original run time named its project
// there.
QString titleSource(const RuntimeError& error);

// Run-time error numbers raised by the platform layer.
namespace errors {
inline constexpr long InvalidProcedureCall = 5;
inline constexpr long Overflow = 6;
inline constexpr long SubscriptOutOfRange = 9;
inline constexpr long TypeMismatch = 13;
inline constexpr long InternalError = 51;
inline constexpr long BadFileName = 52;
inline constexpr long FileNotFound = 53;
inline constexpr long BadRecordLength = 59;
inline constexpr long InputPastEndOfFile = 62;
inline constexpr long PathFileAccessError = 75;
inline constexpr long PathNotFound = 76;
inline constexpr long InvalidUseOfNull = 94;
} // namespace errors

// Any exception caught by a trapping routine, as the run-time error it stands for: a RuntimeError
// unchanged, anything else as an internal error carrying its message.
RuntimeError toRuntimeError(std::exception_ptr failure);

} // namespace platform
