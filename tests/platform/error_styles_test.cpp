/*
 * Tests the routines that run a list of steps under an error style. runIgnoringErrors runs every
 * step whatever throws and returns the last error, a std::runtime_error arriving as InternalError
 * with its message as the description. runTrapped calls a handler for each failure, and its answer
 * retries the failing step, goes on to the next or leaves the routine. With steps that return a
 * flag, a false flag ends the routine early yet still counts as completed. ThreeSteps records the
 * order the steps ran in.
 */
#include "platform/error_styles.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

namespace {
// Three steps that record that they ran; the second fails the first `failures` times it runs.
struct ThreeSteps {
    QStringList ran;
    int failures = 1;
    std::vector<Step> steps() {
        return {[this] { ran << QStringLiteral("a"); },
                [this] {
                    ran << QStringLiteral("b");
                    // Post-decrement: with failures at 2 the step throws on its first two runs and
                    // succeeds on the third.
                    if (failures-- > 0)
                        throw RuntimeError(91, QStringLiteral("Object variable not set"),
                                           QStringLiteral("b"));
                },
                [this] { ran << QStringLiteral("c"); }};
    }
};
} // namespace

TEST(ErrorStyles, IgnoredStepByStepRunsEveryStep) {
    QStringList ran;
    const auto last =
        runIgnoringErrors({[&] { ran << QStringLiteral("a"); }, [&] { throw std::runtime_error("boom"); },
                           [&] { ran << QStringLiteral("c"); }});
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->Number, errors::InternalError);
    EXPECT_EQ(last->Description, QStringLiteral("boom"));
}

TEST(ErrorStyles, TrappedAnswersDecideRetryNextOrLeave) {
    struct Case {
        int answer;
        int failures;
        TrapOutcome outcome;
        QStringList ran;
        int handlerCalls;
    };
    // Retry with two failures runs "b" three times and calls the handler twice. An answer of 1
    // leaves as Abort does. With no failure the handler is never called.
    const Case cases[] = {
        {AnswerRetry, 2, TrapOutcome::Completed, {"a", "b", "b", "b", "c"}, 2},
        {AnswerNext, 1, TrapOutcome::Completed, {"a", "b", "c"}, 1},
        {AnswerAbort, 1, TrapOutcome::Left, {"a", "b"}, 1},
        {1, 1, TrapOutcome::Left, {"a", "b"}, 1},
        {AnswerAbort, 0, TrapOutcome::Completed, {"a", "b", "c"}, 0},
    };
    for (const Case& c : cases) {
        ThreeSteps steps;
        steps.failures = c.failures;
        int calls = 0;
        const auto outcome = runTrapped(steps.steps(), [&](const RuntimeError& error) {
            ++calls;
            EXPECT_EQ(error.Number, 91);
            EXPECT_EQ(error.Source, QStringLiteral("b"));
            return c.answer;
        });
        EXPECT_EQ(outcome, c.outcome) << "answer " << c.answer;
        EXPECT_EQ(steps.ran, c.ran) << "answer " << c.answer;
        EXPECT_EQ(calls, c.handlerCalls) << "answer " << c.answer;
    }
}

TEST(ErrorStyles, TrappedStepMayEndTheRoutineEarly) {
    QStringList ran;
    const std::vector<FinalStep> steps{[&] {
                                           ran << QStringLiteral("a");
                                           return true;
                                       },
                                       [&] {
                                           ran << QStringLiteral("b");
                                           return false;
                                       },
                                       [&] {
                                           ran << QStringLiteral("c");
                                           return true;
                                       }};
    // The handler would abort, but nothing throws; the false from "b" stops before "c" and the
    // outcome is Completed, not Left.
    EXPECT_EQ(runTrapped(steps, [](const RuntimeError&) { return AnswerAbort; }), TrapOutcome::Completed);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}
