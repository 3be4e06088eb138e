#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

namespace platform {

namespace {

// One lock for both streams: a terminal shows them interleaved.
std::mutex consoleMutex;

// A write to a closed pipe then fails with EPIPE instead of ending the
// process.
void ignoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

void writeLocked(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Nobody reads any more (or the console failed): the line is lost,
        // the session goes on.
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void writeLine(int fd, std::string_view text)
{
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line += '\n';
    consoleWrite(fd, line.data(), line.size());
}

// The calling thread's unfinished lines. After the thread's own copy is gone
// (a destructor running later at the thread's end writes), text goes out as
// it comes.
struct PendingLines {
    std::string text[2];  // standard output, standard error
    ~PendingLines();
};
thread_local bool pendingGone = false;
thread_local PendingLines pending;

PendingLines::~PendingLines()
{
    for (int fd = 1; fd <= 2; ++fd)
        if (!text[fd - 1].empty())
            consoleWrite(fd, text[fd - 1].data(), text[fd - 1].size());
    pendingGone = true;
}

// What std::cout and std::cerr write through: text is held per thread and
// handed on up to its last complete line. No buffer of its own, so every
// character reaches xsputn or overflow, on the writing thread.
class LineBuffer : public std::streambuf {
public:
    explicit LineBuffer(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (pendingGone) {
            consoleWrite(fd_, s, static_cast<std::size_t>(n));
            return n;
        }
        std::string& held = pending.text[fd_ - 1];
        held.append(s, static_cast<std::size_t>(n));
        const std::size_t end = held.rfind('\n');
        if (end != std::string::npos) {
            consoleWrite(fd_, held.data(), end + 1);
            held.erase(0, end + 1);
        }
        return n;
    }

    // An explicit flush also hands on an unfinished line.
    int sync() override
    {
        if (!pendingGone) {
            std::string& held = pending.text[fd_ - 1];
            consoleWrite(fd_, held.data(), held.size());
            held.clear();
        }
        return 0;
    }

private:
    int fd_;
};

}  // namespace

void consoleWrite(int fd, const char* data, std::size_t size)
{
    ignoreBrokenPipes();
    std::lock_guard<std::mutex> lock(consoleMutex);
    // Text a library left in the C streams' buffers comes first, as it was
    // written first.
    std::fflush(fd == STDERR_FILENO ? stderr : stdout);
    writeLocked(fd, data, size);
}

void consoleLine(std::string_view text)
{
    writeLine(STDOUT_FILENO, text);
}

void consoleErrorLine(std::string_view text)
{
    writeLine(STDERR_FILENO, text);
}

void installConsole()
{
    ignoreBrokenPipes();
    // Never destroyed: threads may still write while the process ends.
    static LineBuffer* const out = new LineBuffer(STDOUT_FILENO);
    static LineBuffer* const err = new LineBuffer(STDERR_FILENO);
    std::cout.flush();
    std::fflush(stdout);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    // A line is written as soon as it ends; flushing after every insertion
    // would hand on lines in pieces.
    std::cerr.unsetf(std::ios::unitbuf);
}

void flushConsole()
{
    std::cout.flush();
    std::cerr.flush();
}

}  // namespace platform
