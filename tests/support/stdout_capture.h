// Standard output captured for the life of the object, released on every
// way out of a test (a failed ASSERT included), so the next capture in the
// same program can start.
#pragma once
#include <gtest/gtest.h>

#include <string>

class StdoutCapture {
public:
    StdoutCapture() { testing::internal::CaptureStdout(); }
    ~StdoutCapture()
    {
        if (capturing)
            testing::internal::GetCapturedStdout();
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Ends the capture and returns what was written.
    std::string take()
    {
        capturing = false;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool capturing = true;
};
