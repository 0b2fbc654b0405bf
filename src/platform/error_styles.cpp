#include "error_styles.h"

namespace platform {

std::optional<RuntimeError> tryStep(const Step& step) {
    try {
        step();
        return std::nullopt;
    } catch (...) {
        return toRuntimeError(std::current_exception());
    }
}

std::optional<RuntimeError> runIgnoringErrors(std::initializer_list<Step> steps) {
    std::optional<RuntimeError> last;
    for (const Step& step : steps) {
        if (auto failure = tryStep(step))
            last = std::move(failure);
    }
    return last;
}

TrapOutcome runTrapped(const std::vector<Step>& steps,
                       const std::function<int(const RuntimeError&)>& handler) {
    for (const Step& step : steps) {
        for (;;) {
            const auto failure = tryStep(step);
            if (!failure)
                break;
            const int answer = handler(*failure);
            if (answer == AnswerRetry)
                continue;
            if (answer == AnswerNext)
                break;
            return TrapOutcome::Left;
        }
    }
    return TrapOutcome::Completed;
}

} // namespace platform
