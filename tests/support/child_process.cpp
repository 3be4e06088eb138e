/*
 * Starts a program with fork and execvp, with its stdout and stderr each sent through a pipe, and
 * collects what it writes by polling both pipes. pump is the only reader: waitForOutput and
 * waitExit call it in short slices until their condition holds or their deadline passes, and a
 * pipe's descriptor becomes -1 once it reaches end of file. status_ records that the child has
 * been reaped, so the destructor kills and reaps only a child not yet waited for. The free helpers
 * build on it: runToEnd, inChild for forked test code, and runs of the xwin helper.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/wait_for_state.h"

namespace testsupport {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvChanges& env,
                           const std::string& workingDirectory)
{
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Once fds 1 and 2 are the pipe write ends, all four original descriptors are closed, so
        // the child's outputs are its only writers.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        // The environment changes are made in the child only, so the test program's own
        // environment stays as it was.
        for (const auto& [name, value] : env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // _exit skips the parent's atexit handlers and copied stdio buffers; 126 means the folder
        // change failed and 127 means execvp failed.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent closes its write ends; otherwise read would never return 0, the pipes would never
    // close and the drain loop in waitExit would not end.
    close(outPipe[1]);
    close(errPipe[1]);
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
}

ChildProcess::~ChildProcess()
{
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        int st;
        waitpid(pid_, &st, 0);
    }
    if (outFd_ >= 0) close(outFd_);
    if (errFd_ >= 0) close(errFd_);
}

void ChildProcess::pump(int timeoutMs)
{
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n <= 0)
        return;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
        // POLLHUP with nothing left makes read return 0, which closes that pipe; each call reads
        // at most 4096 bytes per pipe, so long output needs several pumps.
        if (fds[i].revents & (POLLIN | POLLHUP)) {
            ssize_t r = read(fds[i].fd, buf, sizeof buf);
            if (r > 0)
                (i == 0 ? out_ : err_).append(buf, static_cast<size_t>(r));
            else if (r == 0) {
                close(fds[i].fd);
                (i == 0 ? outFd_ : errFd_) = -1;
            }
        }
    }
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Only stdout is searched. Each pump waits at most 100 ms, so the deadline is checked that
    // often; with 250 ms left, pump(100) runs.
    while (out_.find(text) == std::string::npos) {
        if (outFd_ < 0 && errFd_ < 0)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pump(static_cast<int>(std::min<long long>(left.count(), 100)));
    }
    return true;
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int st;
        // WNOHANG checks without blocking; pump(20) between checks keeps draining, so a child
        // blocked on a full pipe can go on.
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            // A child ended by a signal gives 128 plus its number, e.g. SIGKILL (9) gives 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            // -1 marks the child as reaped so the destructor does not kill it again, while the
            // caller gets nullopt.
            status_ = -1;
            return std::nullopt;
        }
        pump(20);
    }
    // Drain what is left in the pipes.
    while (outFd_ >= 0 || errFd_ >= 0)
        pump(200);
    return status_;
}

std::optional<int> runToEnd(const std::vector<std::string>& argv, std::string* out,
                            std::chrono::milliseconds timeout, const ChildProcess::EnvChanges& env)
{
    ChildProcess p(argv, env);
    auto code = p.waitExit(timeout);
    if (out)
        *out = p.out();
    return code;
}

int inChild(const std::function<int()>& body)
{
    // The child leaves through _exit with body's result, so it never returns into the test
    // framework; a signal gives its negative number, e.g. SIGABRT gives -6.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

bool becomeUnprivileged()
{
    // A user who is not root returns true at once. setgid comes before setuid, because once the
    // user id is dropped the group can no longer be changed.
    return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
}

std::string zentropBinary() { return ZENTROP_BINARY; }

std::string xwin(const std::string& action, int pid, const ChildProcess::EnvChanges& env,
                 const std::string& prefix)
{
    std::vector<std::string> argv{ZENTROP_XWIN, action, std::to_string(pid)};
    if (!prefix.empty())
        argv.push_back(prefix);
    std::string out;
    // The exit code is ignored: only the printed text counts, with its trailing newlines removed.
    runToEnd(argv, &out, std::chrono::seconds(10), env);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void closeWindowOf(const ChildProcess& process)
{
    xwin("close", process.pid());
}

std::string focusWindowOf(int pid, const std::string& prefix)
{
    std::string window;
    // Retries with 20 ms pauses until the helper prints a window id; when the wait limit passes,
    // window is still "".
    waitForState([&] {
        window = xwin("focus", pid, {}, prefix);
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !window.empty();
    });
    return window;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    // "a\n\nb" gives "a", "", "b"; a final newline adds no empty line, and empty text gives no
    // lines.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return result;
}

}  // namespace testsupport
