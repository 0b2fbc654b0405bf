#pragma once

#include "runtime_error.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace platform {

// The three ways a routine treats its failures. Each routine says which one it uses; the styles
// are written once here and the routines hand them their steps.
//
//  - ignored step by step: every step runs, a failing step is skipped;
//  - trapped: a failure is handed to a handler (an error dialog) whose answer decides what follows;
//    4 runs the failed step again, 5 goes on with the next step, anything else leaves the routine;
//  - not trapped: the failure reaches the caller (plain calls; nothing to write).

using Step = std::function<void()>;

// Answer codes of the error dialogs that a trapped routine acts on.
inline constexpr int AnswerAbort = 3;
inline constexpr int AnswerRetry = 4;
inline constexpr int AnswerNext = 5;

// Runs one step; gives its failure, if any, as a run-time error.
std::optional<RuntimeError> tryStep(const Step& step);

// Runs every step, skipping those that fail. Gives the last failure, if any.
std::optional<RuntimeError> runIgnoringErrors(std::initializer_list<Step> steps);

enum class TrapOutcome { Completed, Left };

// A step that may end its routine normally: false means the routine is done and the steps after
// it do not run (a trapped routine's "Exit Sub").
using FinalStep = std::function<bool()>;

// Runs the steps in order; a failing step goes to the handler, whose answer is acted upon.
// Completed when every step ran (or was passed over with answer 5), Left when the handler's
// answer ended the routine.
TrapOutcome runTrapped(const std::vector<Step>& steps,
                       const std::function<int(const RuntimeError&)>& handler);

// The same for steps that may end the routine early (Completed then, too).
TrapOutcome runTrapped(const std::vector<FinalStep>& steps,
                       const std::function<int(const RuntimeError&)>& handler);

} // namespace platform
