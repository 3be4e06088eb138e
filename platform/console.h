// The console: standard output and standard error, shared by every thread.
// Text goes out in whole lines, each in one piece, so lines of different
// threads never mix and a script waiting for a line sees it whole. A console
// that has gone away (a closed pipe: `| head`, a log viewer that quit) only
// loses the lines; it never ends the process.
#pragma once
#include <cstddef>
#include <string_view>

namespace platform {

// Writes `text` and a newline to standard output as one piece; any thread.
void consoleLine(std::string_view text);

// The same on standard error.
void consoleErrorLine(std::string_view text);

// Writes `size` bytes to `fd` (standard output or error) in one piece,
// under the console's lock, after whatever the C stream of that fd still
// holds. A write that fails (a closed pipe) drops the rest of the bytes. Safe to call
// from any thread, also while another thread is in the middle of a line.
void consoleWrite(int fd, const char* data, std::size_t size);

// Once, at the very start of main, before other threads start: from then on
// std::cout and std::cerr also hand their text on in whole lines (each
// thread's text waits until its line ends, the stream is flushed or the
// thread ends), and writing to a closed pipe fails quietly instead of
// ending the process. The program's other children (the file dialog) get the
// usual behaviour back.
void installConsole();

// Writes the calling thread's unfinished lines on both streams.
void flushConsole();

}  // namespace platform
