// Modal open and save dialogs for files. The system's dialog is replaceable
// through the FileDialog interface, so callers can be tested without one.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FileFilter {
    std::string label;     // e.g. "fractals (*.frac, *.frac2)"
    std::string patterns;  // ';'-separated, e.g. "*.frac;*.frac2"; letters
                           // match in either case
};

struct FileDialogRequest {
    bool save = false;                    // save dialog; otherwise open
    std::string title;
    std::filesystem::path suggestedName;  // pre-filled name (save)
    std::filesystem::path folder;         // folder to start in, when no
                                          // suggested name gives one
    std::vector<FileFilter> filters;      // the first is selected
    bool overwritePrompt = false;         // ask before replacing a file (save)
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Blocks until the user chooses; the chosen path, or nullopt when the
    // user cancelled or no dialog could be shown (the reason is printed).
    virtual std::optional<std::filesystem::path> choose(const FileDialogRequest& request) = 0;
    // Blocks until the user answers a yes/no question; true only for yes
    // (false also when no question could be shown). A dialog without
    // questions answers no.
    virtual bool confirm(const std::string& title, const std::string& question)
    {
        (void)title;
        (void)question;
        return false;
    }
    // Why the last request showed no dialog, or why the dialog failed (the
    // reason is printed too); empty when the user answered or cancelled.
    virtual std::string failure() const { return {}; }
};

// The desktop's dialog (zenity on Linux).
FileDialog& systemFileDialog();

// The zenity command line for a request, program name first.
std::vector<std::string> zenityCommand(const FileDialogRequest& request);

// The environment zenity runs in: `environment` (NAME=value entries) with
// the character set of the locale made UTF-8, since zenity reads its
// arguments and prints the chosen name in that character set (a C or POSIX
// locale would turn "münchen.frac" into "m?nchen.frac"). The language and
// the other parts of the user's locale stay.
std::vector<std::string> zenityEnvironment(const std::vector<std::string>& environment);

// The zenity command line for a yes/no question; "No" is the default, and
// the text is shown as it is (no markup).
std::vector<std::string> zenityQuestionCommand(const std::string& title, const std::string& question);

}  // namespace platform
