// The open and save dialogs for fractal set files.
#include <GLFW/glfw3.h>

#include "app/fractal_files.h"
#include "app/fractal_files_format.h"
#include "app/fractal_files_test_hooks.h"
#include "app/state.h"
#include "display/window_title.h"
#include "platform/file_dialog.h"
#include "platform/text.h"
#include "toolkit/message_overlay.h"

namespace {

platform::FileDialog* dialogOverride = nullptr;

const char* const replaceQuestionTitle = "Replace file";

platform::FileDialog& dialog()
{
    return dialogOverride ? *dialogOverride : platform::systemFileDialog();
}

std::vector<platform::FileFilter> fractalFilters()
{
    return {{"fractals (*.frac, *.frac2)", "*.frac;*.frac2"},
            {"fractals (*.frac2)", "*.frac2"},
            {"version 1 fractals (*.frac)", "*.frac"},
            {"all files (*.*)", "*.*"}};
}

// Something (a file, a folder, a link, even a dangling one) has this name.
bool nameIsTaken(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The system's dialog prints why it could not be shown; the window shows it
// too.
void showDialogFailure()
{
    const std::string why = dialog().failure();
    if (!why.empty())
        postMessage(why);
}

// A set was loaded from or saved to `path`: the title names it and the next
// dialog starts in its folder.
void adoptSetFile(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (!ec)
        fileDialogFolder = absolute.parent_path();
    currentFileName = path;
    const std::string title = makeWindowTitle();
    if (mainWindow)
        glfwSetWindowTitle(mainWindow, title.c_str());
}

}  // namespace

void setFractalFileDialog(platform::FileDialog* replacement)
{
    dialogOverride = replacement;
}

std::filesystem::path withDefaultFracExtension(const std::filesystem::path& path)
{
    if (!path.has_filename() || path.has_extension())
        return path;
    std::filesystem::path withExtension = path;
    withExtension += ".FRAC";
    return withExtension;
}

bool loadFractalsDialog()
{
    return loadFractalsFromDialog() == DialogLoad::loaded;
}

DialogLoad loadFractalsFromDialog()
{
    platform::FileDialogRequest request;
    request.title = "Load fractals";
    request.filters = fractalFilters();
    request.folder = fileDialogFolder;
    const auto chosen = dialog().choose(request);
    if (!chosen) {
        showDialogFailure();
        return DialogLoad::cancelled;
    }
    // A file that did not load leaves the list, and so the title, as it was.
    if (!loadFractals(*chosen))
        return DialogLoad::failed;
    adoptSetFile(*chosen);
    // The next save offers the last name chosen, in the folder of this set.
    if (!fileDialogFolder.empty())
        lastSavePath = fileDialogFolder / lastSavePath.filename();
    return DialogLoad::loaded;
}

bool saveFractalsDialog()
{
    platform::FileDialogRequest request;
    request.save = true;
    request.title = "Select Fractal File";
    // The path chosen last, also when saving there failed; the first time,
    // "Fractal1" in the folder the dialogs start in.
    request.suggestedName = lastSavePath.has_parent_path() || fileDialogFolder.empty()
                                ? lastSavePath
                                : fileDialogFolder / lastSavePath;
    request.folder = fileDialogFolder;
    request.filters = fractalFilters();
    request.overwritePrompt = true;
    const auto chosen = dialog().choose(request);
    if (!chosen) {
        showDialogFailure();
        return false;
    }
    // The dialog asked about replacing the name it returned, not about the
    // one with the extension added: ask about that one here. "No" is a
    // cancel.
    const std::filesystem::path target = withDefaultFracExtension(*chosen);
    if (target != *chosen && nameIsTaken(target) &&
        !dialog().confirm(replaceQuestionTitle,
                          "A file named \"" + platform::pathToUtf8(target.filename()) +
                              "\" already exists. Do you want to replace it?")) {
        showDialogFailure();
        return false;
    }
    lastSavePath = target;
    // The title names only a file that holds the set.
    if (!saveFractals(lastSavePath, saveVersionForPath(lastSavePath)))
        return false;
    adoptSetFile(lastSavePath);
    return true;
}
