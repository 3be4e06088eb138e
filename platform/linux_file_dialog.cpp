// File dialogs through zenity. When zenity is not installed no dialog can be
// shown: the request counts as cancelled and a line says why.
#include "platform/file_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "platform/utf8.h"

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

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e)
        out.emplace_back(*e);
    return out;
}

// Runs the command with its standard output captured, in the environment
// zenityEnvironment makes; standard error is discarded (GTK's warnings).
// Returns the exit status; -1 when the program ended by a signal, or, with
// `spawnError` set, could not be started.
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

    // The program ignores broken pipes for its console; the dialog gets
    // the usual behaviour.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = zenityEnvironment(currentEnvironment());
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    spawnError = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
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
        // zenity prints the full path in UTF-8; anything else is a name it
        // could not give back as it is (it prints "(null)" for a name that is
        // not UTF-8), and using it would open or replace another file.
        if (output.front() != '/' || !utf8::isValid(output)) {
            failure_ = "The file dialog could not give back the chosen name exactly: " +
                       utf8::sanitized(output) + ". Nothing was loaded or saved; choose a name in UTF-8";
            std::cout << failure_ << std::endl;
            return std::nullopt;
        }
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

namespace {

// The value `name` has in `environment`; empty when unset.
std::string valueOf(const std::vector<std::string>& environment, const std::string& name)
{
    for (const std::string& e : environment)
        if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=')
            return e.substr(name.size() + 1);
    return {};
}

// A locale name whose character set is UTF-8 ("de_DE.UTF-8", "C.utf8").
bool namesUtf8(const std::string& locale)
{
    std::string codeset;
    const auto dot = locale.find('.');
    if (dot == std::string::npos)
        return false;
    for (char c : locale.substr(dot + 1, locale.find('@') - dot - 1))
        if (c != '-')
            codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf8";
}

const char* const localeCategories[] = {"LC_COLLATE",   "LC_MESSAGES", "LC_MONETARY",
                                        "LC_NUMERIC",   "LC_TIME",     "LC_PAPER",
                                        "LC_NAME",      "LC_ADDRESS",  "LC_TELEPHONE",
                                        "LC_MEASUREMENT", "LC_IDENTIFICATION"};

}  // namespace

std::vector<std::string> zenityEnvironment(const std::vector<std::string>& environment)
{
    const std::string all = valueOf(environment, "LC_ALL");
    std::string ctype = !all.empty() ? all : valueOf(environment, "LC_CTYPE");
    if (ctype.empty())
        ctype = valueOf(environment, "LANG");
    if (!namesUtf8(ctype))
        ctype = "C.UTF-8";

    std::vector<std::string> out;
    for (const std::string& e : environment) {
        const std::string name = e.substr(0, e.find('='));
        if (name == "LC_ALL" || name == "LC_CTYPE")
            continue;
        // LC_ALL would override the character set; each category it set
        // gets its value instead.
        bool setByAll = false;
        for (const char* category : localeCategories)
            setByAll = setByAll || (!all.empty() && name == category);
        if (!setByAll)
            out.push_back(e);
    }
    if (!all.empty())
        for (const char* category : localeCategories)
            out.push_back(std::string(category) + "=" + all);
    out.push_back("LC_CTYPE=" + ctype);
    return out;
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
