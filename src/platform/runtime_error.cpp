/*
 * Builds run-time errors and turns any caught exception into one, keeping the program's numbered
 * errors as they are.
 */
#include "runtime_error.h"

#include "process.h"

#include <new>

namespace platform {

RuntimeError::RuntimeError(long number, QString description, QString source)
    : Number(number), Description(std::move(description)), Source(std::move(source)),
      whatText_(QStringLiteral("%1: %2").arg(number).arg(Description).toStdString()) {}

QString titleSource(const RuntimeError& error) {
    return error.Source.isEmpty() ? executableName() : error.Source;
}

RuntimeError toRuntimeError(std::exception_ptr failure) {
    // RuntimeError derives from std::exception, so its handler must come first. std::bad_alloc
    // must likewise precede the general handler to keep its own number, 7.
    try {
        std::rethrow_exception(failure);
    } catch (const RuntimeError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return RuntimeError(7, QStringLiteral("Out of memory"));
    } catch (const std::exception& other) {
        return RuntimeError(errors::InternalError, QString::fromLocal8Bit(other.what()));
    } catch (...) {
        return RuntimeError(errors::InternalError, QStringLiteral("Unknown failure"));
    }
}

} // namespace platform
