/*
 * Runs a routine's steps in the failure styles declared in the header, all built on tryStep, which
 * turns any thrown exception into a RuntimeError. runIgnoringErrors keeps going and keeps only the
 * last failure. runTrapped asks the handler about each failure and retries, skips or leaves. The
 * Step overload wraps each step as a FinalStep that always continues, so both overloads share one
 * loop.
 */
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

TrapOutcome runTrapped(const std::vector<FinalStep>& steps,
                       const std::function<int(const RuntimeError&)>& handler) {
    for (const FinalStep& step : steps) {
        for (;;) {
            bool goOn = true;
            // goOn stays true when the step throws, so only a step that returns false ends the
            // routine early.
            const auto failure = tryStep([&] { goOn = step(); });
            if (!failure) {
                if (!goOn)
                    return TrapOutcome::Completed;
                break;
            }
            const int answer = handler(*failure);
            if (answer == AnswerRetry)
                continue;
            if (answer == AnswerNext)
                break;
            // Any other answer, abort included, leaves the routine, and the remaining steps do not
            // run.
            return TrapOutcome::Left;
        }
    }
    return TrapOutcome::Completed;
}

TrapOutcome runTrapped(const std::vector<Step>& steps,
                       const std::function<int(const RuntimeError&)>& handler) {
    std::vector<FinalStep> finalSteps;
    finalSteps.reserve(steps.size());
    for (const Step& step : steps)
        finalSteps.emplace_back([&step] {
            step();
            return true;
        });
    return runTrapped(finalSteps, handler);
}

} // namespace platform
