#pragma once

// The private PostgreSQL server that scripts/with-postgres starts for the ODBC provider's tests:
// its ODBC connection string is in BRELKATO_PG_ODBC. A test that needs it is skipped when it is
// missing on a developer's machine, and fails under continuous integration (CI set), where a
// missing server must not pass for a green run.

#include <QString>

#include <gtest/gtest.h>

namespace testing_support {

inline QString postgresOdbc() {
    return qEnvironmentVariable("BRELKATO_PG_ODBC");
}

inline bool underContinuousIntegration() {
    return !qEnvironmentVariable("CI").isEmpty();
}

} // namespace testing_support

// Puts the connection string into `destination`, or skips (fails under CI) the running test.
// For SetUp or a test body.
#define BRELKATO_REQUIRE_POSTGRES(destination)                                                               \
    do {                                                                                                     \
        (destination) = testing_support::postgresOdbc();                                                     \
        if ((destination).isEmpty()) {                                                                       \
            if (testing_support::underContinuousIntegration())                                               \
                GTEST_FAIL() << "BRELKATO_PG_ODBC is not set under CI: run the tests under "                 \
                                "scripts/with-postgres";                                                     \
            GTEST_SKIP() << "BRELKATO_PG_ODBC is not set (run under scripts/with-postgres)";                 \
        }                                                                                                    \
    } while (false)
