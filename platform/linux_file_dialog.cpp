// File dialogs through zenity. When zenity is not installed no dialog can be
// shown: the request counts as cancelled and a line says why.
#include "platform/file_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>

extern char** environ;

namespace platform {

namespace {

// "*.frac;*.frac2" -> "*.[fF][rR][aA][cC] *.[fF][rR][aA][cC]2": zenity
// separates patterns by blanks and matches letters case-sensitively.
std::string zenityPatterns(const std::string& patterns)
{
    std::string out;
    for (const char c : patterns) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == ';')
            out += ' ';
        else if (lower != upper)
            out += std::string("[") + lower + upper + "]";
        else
            out += c;
    }
    return out;
}

// Runs the command with its standard output captured; standard error is
// discarded (GTK's warnings). Returns the exit status; -1 when the program
// ended by a signal, or, with `spawnError` set, could not be started.
int runCaptured(const std::vector<std::string>& command, std::string& output, int& spawnError)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        spawnError = errno;
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    spawnError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawnError != 0) {
        close(fds[0]);
        return -1;
    }

    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs zenity; its exit status (0 yes or chosen, 1 no, cancelled or
// closed), or -1 when it could not be run. A failure is printed and kept in
// `failure`.
int runZenity(const std::vector<std::string>& command, std::string& output, std::string& failure)
{
    int spawnError = 0;
    const int status = runCaptured(command, output, spawnError);
    failure.clear();
    if (spawnError != 0)
        failure = std::string("Could not show the file dialog: zenity is not available (") +
                  std::strerror(spawnError) + ")";
    else if (status != 0 && status != 1)
        failure = "The file dialog failed (zenity exit status " + std::to_string(status) + ")";
    if (!failure.empty())
        std::cout << failure << std::endl;
    return spawnError != 0 ? -1 : status;
}

class ZenityDialog : public FileDialog {
public:
    std::string failure() const override { return failure_; }

    bool confirm(const std::string& title, const std::string& question) override
    {
        std::string output;
        return runZenity(zenityQuestionCommand(title, question), output, failure_) == 0;
    }

    std::optional<std::filesystem::path> choose(const FileDialogRequest& request) override
    {
        std::string output;
        if (runZenity(zenityCommand(request), output, failure_) != 0)
            return std::nullopt;
        if (!output.empty() && output.back() == '\n')
            output.pop_back();
        if (output.empty())
            return std::nullopt;
        return std::filesystem::path(output);
    }

private:
    std::string failure_;
};

}  // namespace

std::vector<std::string> zenityCommand(const FileDialogRequest& request)
{
    std::vector<std::string> command{"zenity", "--file-selection", "--title=" + request.title};
    if (request.save) {
        command.push_back("--save");
        if (request.overwritePrompt)
            command.push_back("--confirm-overwrite");
    }
    // A name ending in '/' only opens its folder.
    if (request.save && !request.suggestedName.empty())
        command.push_back("--filename=" + request.suggestedName.string());
    else if (!request.folder.empty())
        command.push_back("--filename=" + (request.folder / "").string());
    for (const FileFilter& f : request.filters)
        command.push_back("--file-filter=" + f.label + " | " + zenityPatterns(f.patterns));
    return command;
}

std::vector<std::string> zenityQuestionCommand(const std::string& title, const std::string& question)
{
    return {"zenity", "--question", "--title=" + title, "--text=" + question, "--no-markup",
            "--default-cancel"};
}

FileDialog& systemFileDialog()
{
    static ZenityDialog dialog;
    return dialog;
}

}  // namespace platform
