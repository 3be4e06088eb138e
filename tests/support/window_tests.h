// Test support: what a window test does when it cannot run, for want of a
// display, a window, the font or the tool that drives windows. Under the
// test command that is a fault, so the test fails and says why; on a
// developer's machine without a display, ZENTROP_WINDOW_TESTS_MAY_SKIP=1
// lets such tests skip instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

inline bool windowTestsMaySkip()
{
    const char* value = std::getenv("ZENTROP_WINDOW_TESTS_MAY_SKIP");
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace testsupport

// Ends the running test body or SetUp: skipped when window tests may skip,
// failed otherwise.
#define ZENTROP_WINDOW_TEST_CANNOT_RUN(why)                                                  \
    do {                                                                                    \
        if (::testsupport::windowTestsMaySkip())                                            \
            GTEST_SKIP() << (why);                                                          \
        FAIL() << (why) << " (ZENTROP_WINDOW_TESTS_MAY_SKIP=1 lets window tests skip)";     \
    } while (false)
