// Waiting in the tests: for a condition, with a deadline, and never for a fixed time. A test
// that waits says what it waited for, so that a timeout reads as the fault it is.
#pragma once

#include "poll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// How long anything a test waits for may take. Long, because it is spent only when the thing
// never happens, and a loaded machine or a sanitizer build may be slow to get there.
inline constexpr double patience = 30.0;

// Polls the condition until it holds; a failure that names what was awaited once the seconds
// are up.
template <typename Condition>
::testing::AssertionResult WaitFor(const std::string &what, double seconds, Condition condition) {
    if (PollUntil(seconds, condition)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "waited " << seconds << " s for " << what << ", in vain";
}

// True where the tests run as CI runs them: there, a test that cannot get what it needs (the
// mode-switching X server, a window manager) fails instead of skipping.
inline bool UnderCi() {
    const char *ci = std::getenv("CI");
    return ci && *ci && std::string(ci) != "0" && std::string(ci) != "false";
}

// Skips the test for want of something this machine cannot give; under CI that is a failure.
// Like GTEST_SKIP and FAIL it returns only from the routine it is written in: in a test's body
// or its SetUp that ends the test, but in a helper the test goes on, unless the helper is
// called through ASSERT_NO_SKIP_OR_FATAL_FAILURE.
#define SKIP_UNLESS_CI(reason)                                                                     \
    do {                                                                                           \
        if (UnderCi()) FAIL() << (reason) << " (CI is set, so this is a failure)";                 \
        GTEST_SKIP() << (reason);                                                                  \
    } while (false)

// Runs a helper that may skip the test or fail it fatally, and ends the test there if it did,
// as a skip or a fatal failure written in the test's body itself would.
#define ASSERT_NO_SKIP_OR_FATAL_FAILURE(statement)                                                 \
    do {                                                                                           \
        statement;                                                                                 \
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;            \
    } while (false)
