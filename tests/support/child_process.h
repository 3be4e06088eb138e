// Test support: runs a program as a child process with its standard output
// and error captured, so tests can watch the real zentrop binary.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    // Environment changes: a value sets the variable, nullopt removes it.
    using EnvChanges = std::map<std::string, std::optional<std::string>>;

    ChildProcess(const std::vector<std::string>& argv, const EnvChanges& env = {},
                 const std::string& workingDirectory = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads output until `text` has appeared on stdout or the time is up.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);

    // Waits for the process to end; nullopt on time-out (the process is then killed).
    std::optional<int> waitExit(std::chrono::milliseconds timeout);

    const std::string& out() const { return out_; }
    int pid() const { return pid_; }
    const std::string& err() const { return err_; }

private:
    void pump(int timeoutMs);
    int pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
    std::optional<int> status_;
};

// Runs to completion with a time-out; returns exit code, or nullopt on time-out.
std::optional<int> runToEnd(const std::vector<std::string>& argv, std::string* out,
                            std::chrono::milliseconds timeout,
                            const ChildProcess::EnvChanges& env = {});

// Runs `body` in a forked child of the test program and returns its exit
// code (-signal when a signal ended it). The child may call anything only
// while the test program runs no other threads.
int inChild(const std::function<int()>& body);

// In a child of a test run as root: becomes the unprivileged user and group
// 65534, for which permissions count. True when that worked or was not
// needed.
bool becomeUnprivileged();

// Paths baked in by the build.
std::string zentropBinary();

// Runs the xwin helper (support/xwin.c) on the top-level window of process
// `pid` whose title starts with `prefix` ("" for "Zentrop"): "close" asks
// it to close as a window manager does, "size" gives WIDTHxHEIGHT, "title"
// the whole title. Returns what the helper printed, without its final
// newline; "" when the process has no such window. Windows of other
// processes are never touched, whatever their titles.
std::string xwin(const std::string& action, int pid, const ChildProcess::EnvChanges& env = {},
                 const std::string& prefix = "");

// Asks the program's window to close, as a window manager does.
void closeWindowOf(const ChildProcess& process);

// Gives the keyboard focus to the window of process `pid` whose title
// starts with `prefix` ("" for "Zentrop"), as a user clicking it would:
// waits for the window to appear and become viewable, and tries again
// while the server refuses. Returns its X window id (decimal) once it holds
// the focus; "" when it does not within the wait limit. Windows of other
// processes are never touched.
std::string focusWindowOf(int pid, const std::string& prefix = "");

// Splits text into lines (without newlines; carriage returns kept).
std::vector<std::string> lines(const std::string& text);

}  // namespace testsupport
