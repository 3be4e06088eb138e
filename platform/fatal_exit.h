// Ending the process from any thread.
#pragma once

namespace platform {

// Flushes standard output and error, then ends the process with `code`
// without running static destructors: other threads may still be using the
// program-wide objects, and destroying a condition variable they wait on
// hangs.
[[noreturn]] void fatalExit(int code);

}  // namespace platform
