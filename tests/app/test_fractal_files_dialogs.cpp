// The load and save dialogs through a stand-in for the desktop's dialog:
// what they ask, what a cancel leaves, which version a name saves, the
// file name in the title, the folder they start in and the failures they
// show in the window. Also the zenity command they become.
#include <gtest/gtest.h>

#include <fnmatch.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "app/fractal_files.h"
#include "app/fractal_files_format.h"
#include "app/fractal_files_test_hooks.h"
#include "app/state.h"
#include "platform/file_dialog.h"
#include "toolkit/message_overlay.h"
#include "support/fractal_set_file.h"
#include "support/fractal_set_state.h"
#include "support/window_tests.h"

namespace {

class FakeDialog : public platform::FileDialog {
public:
    std::optional<std::filesystem::path> answer;
    std::vector<platform::FileDialogRequest> requests;

    std::optional<std::filesystem::path> choose(const platform::FileDialogRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }

    bool yes = false;
    std::vector<std::string> questions;

    bool confirm(const std::string& title, const std::string& question) override
    {
        questions.push_back(title + ": " + question);
        return yes;
    }
};

// Captures standard output for the life of the object.
class CoutCapture {
public:
    CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

// The whole set, 4 wide; the name and id tell the records apart.
FractalRecord record(const std::string& name, int id)
{
    FractalRecord r = testsupport::mandelbrotRecord(name, id, 64);
    r.xMax = 2;
    return r;
}

std::string lastTwoBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::string s(std::istreambuf_iterator<char>(in), {});
    return s.size() >= 2 ? s.substr(s.size() - 2) : s;
}

class FractalFileDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("zentrop-dialogs-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setFractalFileDialog(&dialog);
        savedPanel = std::move(statusOverlay);
        statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
        // The title builder rewrites tenBitColour from the (absent) context.
        savedTenBit = tenBitColour;
        reset();
        fractalList = {record("A", 1), record("B", 2)};
        currentFractal = 1;
    }
    void TearDown() override
    {
        setFractalFileDialog(nullptr);
        statusOverlay = std::move(savedPanel);
        tenBitColour = savedTenBit;
        reset();
        std::filesystem::remove_all(dir);
    }
    static void reset()
    {
        testsupport::clearFractalSet(1);
        currentFileName.clear();
        lastSavePath = "Fractal1";
        fileDialogFolder.clear();
    }

    FakeDialog dialog;
    std::filesystem::path dir;
    bool savedTenBit = true;
    std::unique_ptr<CMessageOverlay> savedPanel;
};

const std::vector<std::pair<std::string, std::string>> expectedFilters = {
    {"fractals (*.frac, *.frac2)", "*.frac;*.frac2"},
    {"fractals (*.frac2)", "*.frac2"},
    {"version 1 fractals (*.frac)", "*.frac"},
    {"all files (*.*)", "*.*"}};

void expectFilters(const platform::FileDialogRequest& r)
{
    ASSERT_EQ(r.filters.size(), expectedFilters.size());
    for (std::size_t i = 0; i < expectedFilters.size(); ++i) {
        EXPECT_EQ(r.filters[i].label, expectedFilters[i].first);
        EXPECT_EQ(r.filters[i].patterns, expectedFilters[i].second);
    }
}

}  // namespace

TEST_F(FractalFileDialogs, CancellingChangesNothing)
{
    CoutCapture out;
    EXPECT_FALSE(loadFractalsDialog());
    EXPECT_FALSE(saveFractalsDialog());
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(dialog.requests.size(), 2u);
    EXPECT_EQ(fractalList.size(), 2u);
    EXPECT_EQ(currentFractal, 1);
    EXPECT_TRUE(pendingFractals.empty());
    EXPECT_EQ(framesOutstanding, 1);
    EXPECT_TRUE(currentFileName.empty());
    EXPECT_EQ(lastSavePath, "Fractal1");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(FractalFileDialogs, SaveOffersTheLastPathAndPicksTheVersionByName)
{
    struct Case {
        std::string typed;
        std::string savedAs;
        bool version2;
    };
    const Case cases[] = {
        {"deep.frac2", "deep.frac2", true},
        {"deep.FRAC2", "deep.FRAC2", true},
        {"deep.Frac2", "deep.Frac2", true},
        {"old.FRAC", "old.FRAC", false},
        {"plain", "plain.FRAC", false},
        {"old.frac", "old.frac", false},
    };
    std::filesystem::path offered = "Fractal1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.answer = dir / c.typed;
        CoutCapture out;
        EXPECT_TRUE(saveFractalsDialog());
        const platform::FileDialogRequest& r = dialog.requests.back();
        EXPECT_TRUE(r.save);
        EXPECT_TRUE(r.overwritePrompt);
        EXPECT_EQ(r.title, "Select Fractal File");
        EXPECT_EQ(r.suggestedName, offered);
        expectFilters(r);

        const auto saved = dir / c.savedAs;
        EXPECT_EQ(lastSavePath, saved);
        EXPECT_EQ(currentFileName, saved);
        EXPECT_EQ(lastTwoBytes(saved) == "v2", c.version2);
        EXPECT_EQ(out.text(), "Saved fractal 0\nSaved fractal 1\n");
        offered = saved;
    }
}

TEST_F(FractalFileDialogs, FailedSaveKeepsTheChosenPathButNotTheTitle)
{
    std::filesystem::create_directories(dir / "saved");
    dialog.answer = dir / "saved" / "ok.frac";
    ASSERT_TRUE(saveFractalsDialog());
    statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);

    dialog.answer = dir / "missing folder" / "x.frac";
    CoutCapture out;
    EXPECT_FALSE(saveFractalsDialog());
    EXPECT_EQ(lastSavePath, dir / "missing folder" / "x.frac");
    EXPECT_EQ(currentFileName, dir / "saved" / "ok.frac") << "the title names the file that holds the set";
    EXPECT_EQ(out.text().rfind("Could not write to disk", 0), 0u) << out.text();
    EXPECT_EQ(statusOverlay->Messages(),
              std::vector<std::string>{"Could not write to disk: " +
                                       (dir / "missing folder" / "x.frac").string() +
                                       ": No such file or directory; nothing was saved"});

    // The next save offers that path again, folder and name, not the
    // folder of the last set saved.
    dialog.answer = std::nullopt;
    EXPECT_FALSE(saveFractalsDialog());
    EXPECT_EQ(dialog.requests.back().suggestedName, dir / "missing folder" / "x.frac");
}

// The dialogs start where the program was started, then in the folder of
// the last set loaded or saved; the save dialog offers the last name there.
TEST_F(FractalFileDialogs, DialogsStartInTheFolderOfTheLastSet)
{
    fileDialogFolder = dir / "start";
    std::filesystem::create_directories(dir / "saved");
    std::filesystem::create_directories(dir / "loaded");
    testsupport::writeSetFile(dir / "loaded" / "y.frac", {record("Y", 8)});
    CoutCapture out;

    EXPECT_FALSE(loadFractalsDialog());
    EXPECT_EQ(dialog.requests.back().folder, dir / "start");
    EXPECT_FALSE(saveFractalsDialog());
    EXPECT_EQ(dialog.requests.back().suggestedName, dir / "start" / "Fractal1");

    dialog.answer = dir / "saved" / "x.frac";
    EXPECT_TRUE(saveFractalsDialog());
    dialog.answer = std::nullopt;
    EXPECT_FALSE(loadFractalsDialog());
    EXPECT_EQ(dialog.requests.back().folder, dir / "saved");

    dialog.answer = dir / "loaded" / "y.frac";
    EXPECT_TRUE(loadFractalsDialog());
    // A set that did not load moves nothing.
    dialog.answer = dir / "nowhere" / "z.frac";
    EXPECT_FALSE(loadFractalsDialog());
    dialog.answer = std::nullopt;
    EXPECT_FALSE(saveFractalsDialog());
    EXPECT_EQ(dialog.requests.back().folder, dir / "loaded");
    EXPECT_EQ(dialog.requests.back().suggestedName, dir / "loaded" / "x.frac");
}

TEST_F(FractalFileDialogs, LoadAsksForASetAndNamesItInTheTitle)
{
    const auto path = dir / "set.frac2";
    testsupport::writeSetFile(path, {record("X", 7), record("Y", 8), record("Z", 9)});
    dialog.answer = path;
    {
        CoutCapture out;
        EXPECT_TRUE(loadFractalsDialog());
        EXPECT_NE(out.text().find("Loaded  3 fractals.\n"), std::string::npos) << out.text();
    }
    const platform::FileDialogRequest& r = dialog.requests.back();
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, "Load fractals");
    expectFilters(r);
    ASSERT_EQ(fractalList.size(), 3u);
    EXPECT_EQ(currentFractal, 0);
    EXPECT_EQ(currentFileName, path);

    // A file that does not load leaves the list and the file name alone.
    dialog.answer = dir / "nothing here.frac";
    CoutCapture out;
    EXPECT_FALSE(loadFractalsDialog());
    EXPECT_EQ(out.text(), "Could not read from disk\n" + (dir / "nothing here.frac").string() +
                              ": No such file or directory. The fractal list is unchanged.\n");
    EXPECT_EQ(fractalList.size(), 3u);
    EXPECT_EQ(currentFileName, path);
}

// The dialog asks before replacing the name it returns; the save adds
// ".FRAC" afterwards, so a file under that longer name must be asked about
// here.
TEST_F(FractalFileDialogs, AnAddedExtensionThatNamesAFileAsksFirst)
{
    const auto taken = dir / "noext.FRAC";
    testsupport::writeSetFile(taken, {record("X", 7), record("Y", 8), record("Z", 9)});
    const std::string threeRecords = [&] {
        std::ifstream in(taken, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    std::filesystem::create_symlink(dir / "nowhere.frac", dir / "link.FRAC");

    struct Case {
        std::string typed;
        bool asked;
    };
    const Case cases[] = {
        {"noext", true},        // becomes noext.FRAC, which is there
        {"link", true},         // a link, even one to nothing, is a taken name
        {"fresh", false},
        {"noext.FRAC", false},  // the dialog asked about this name itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.questions.clear();
        dialog.answer = dir / c.typed;
        dialog.yes = false;
        CoutCapture out;
        EXPECT_EQ(saveFractalsDialog(), !c.asked);
        ASSERT_EQ(dialog.questions.size(), c.asked ? 1u : 0u);
        if (!c.asked)
            continue;
        EXPECT_EQ(dialog.questions[0], "Replace file: A file named \"" + c.typed +
                                           ".FRAC\" already exists. Do you want to replace it?");
        // "No" saves nothing and changes nothing.
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(lastSavePath, "Fractal1");
        EXPECT_TRUE(currentFileName.empty());
        std::ifstream in(taken, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), threeRecords);
    }

    // "Yes" saves.
    std::filesystem::remove(taken);
    std::ofstream(taken) << threeRecords;
    dialog.answer = dir / "noext";
    dialog.yes = true;
    CoutCapture out;
    EXPECT_TRUE(saveFractalsDialog());
    EXPECT_EQ(std::filesystem::file_size(taken), 2u * 78u);
    EXPECT_EQ(lastSavePath, taken);
}

TEST(FileDialogCommand, ZenityGetsTitleNameFiltersAndOverwritePrompt)
{
    platform::FileDialogRequest save;
    save.save = true;
    save.title = "Select Fractal File";
    save.suggestedName = "/home/u/Fractal1";
    save.overwritePrompt = true;
    save.filters = {{"fractals (*.frac, *.frac2)", "*.frac;*.frac2"}, {"all files (*.*)", "*.*"}};
    save.folder = "/home/u";
    EXPECT_EQ(platform::zenityCommand(save),
              (std::vector<std::string>{
                  "zenity", "--file-selection", "--title=Select Fractal File", "--save",
                  "--confirm-overwrite", "--filename=/home/u/Fractal1",
                  "--file-filter=fractals (*.frac, *.frac2) | *.[fF][rR][aA][cC] *.[fF][rR][aA][cC]2",
                  "--file-filter=all files (*.*) | *.*"}));

    platform::FileDialogRequest open;
    open.title = "Load fractals";
    EXPECT_EQ(platform::zenityCommand(open),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Load fractals"}));
    // A folder to start in is a name ending in '/'.
    open.folder = "/home/u/sets";
    EXPECT_EQ(platform::zenityCommand(open),
              (std::vector<std::string>{"zenity", "--file-selection", "--title=Load fractals",
                                        "--filename=/home/u/sets/"}));

    // A name such as "a<b & c" is shown as it is, and Enter answers "No".
    EXPECT_EQ(platform::zenityQuestionCommand("Replace file", "a<b & c?"),
              (std::vector<std::string>{"zenity", "--question", "--title=Replace file",
                                        "--text=a<b & c?", "--no-markup", "--default-cancel"}));
}

// zenity reads its arguments and prints the chosen name in its locale's
// character set: that is made UTF-8, and every other part of the user's
// locale (the dialog's language) stays.
TEST(FileDialogCommand, ZenityRunsWithAUtf8CharacterSetInTheUsersLanguage)
{
    using Env = std::vector<std::string>;
    const Env categoriesInC = {"LC_COLLATE=C", "LC_MESSAGES=C", "LC_MONETARY=C", "LC_NUMERIC=C",
                               "LC_TIME=C", "LC_PAPER=C", "LC_NAME=C", "LC_ADDRESS=C",
                               "LC_TELEPHONE=C", "LC_MEASUREMENT=C", "LC_IDENTIFICATION=C"};
    Env allC = {"PATH=/bin", "LANG=de_DE.UTF-8"};
    allC.insert(allC.end(), categoriesInC.begin(), categoriesInC.end());
    allC.push_back("LC_CTYPE=C.UTF-8");
    const struct {
        Env given, expected;
    } cases[] = {
        {{}, {"LC_CTYPE=C.UTF-8"}},
        {{"LANG=C", "PATH=/bin"}, {"LANG=C", "PATH=/bin", "LC_CTYPE=C.UTF-8"}},
        {{"PATH=/bin", "LC_ALL=C", "LANG=de_DE.UTF-8"}, allC},
        {{"LANG=de_DE.UTF-8"}, {"LANG=de_DE.UTF-8", "LC_CTYPE=de_DE.UTF-8"}},
        {{"LANG=fr_FR.utf8", "LC_CTYPE=POSIX", "LC_MESSAGES=fr_FR.utf8"},
         {"LANG=fr_FR.utf8", "LC_MESSAGES=fr_FR.utf8", "LC_CTYPE=C.UTF-8"}},
        {{"LANG=de_DE.ISO-8859-1"}, {"LANG=de_DE.ISO-8859-1", "LC_CTYPE=C.UTF-8"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::zenityEnvironment(c.given), c.expected);
}

namespace {

// Puts a folder first on PATH for the life of the object.
class PathOverride {
public:
    explicit PathOverride(const std::filesystem::path& folder)
    {
        const char* old = getenv("PATH");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("PATH", folder.c_str(), 1);
    }
    ~PathOverride()
    {
        if (had_)
            setenv("PATH", old_.c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    bool had_ = false;
    std::string old_;
};

void writeScript(const std::filesystem::path& path, const std::string& body)
{
    {
        std::ofstream f(path);
        f << "#!/bin/sh\n" << body;
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace

// The system dialog runs whatever "zenity" is first on PATH; stand-in
// scripts answer as zenity does: the path and status 0, or status 1 on
// cancel.
TEST(SystemFileDialog, ReadsZenitysAnswerAndReportsAMissingProgram)
{
    const auto bin = std::filesystem::temp_directory_path() /
                     ("zentrop-zenity-" + std::to_string(getpid()));
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    platform::FileDialogRequest request;
    request.save = true;
    request.title = "Select Fractal File";
    request.suggestedName = "Fractal1";
    {
        PathOverride path(bin);
        writeScript(bin / "zenity", "echo \"/chosen/dir/my set.frac2\"\necho warning >&2\nexit 0\n");
        CoutCapture out;
        EXPECT_EQ(platform::systemFileDialog().choose(request),
                  std::filesystem::path("/chosen/dir/my set.frac2"));

        writeScript(bin / "zenity", "exit 1\n");
        EXPECT_EQ(platform::systemFileDialog().choose(request), std::nullopt);
        EXPECT_EQ(out.text(), "");

        writeScript(bin / "zenity", "exit 5\n");
        EXPECT_EQ(platform::systemFileDialog().choose(request), std::nullopt);
        EXPECT_EQ(out.text(), "The file dialog failed (zenity exit status 5)\n");

        std::filesystem::remove(bin / "zenity");
        EXPECT_EQ(platform::systemFileDialog().choose(request), std::nullopt);
        EXPECT_NE(out.text().find("Could not show the file dialog: zenity is not available"),
                  std::string::npos)
            << out.text();
    }
    std::filesystem::remove_all(bin);
}

// zenity runs with a UTF-8 character set, and a name it cannot give back
// byte for byte (it prints "(null)" for a name that is not UTF-8) is
// refused with a message, never used as another name.
TEST(SystemFileDialog, GivesBackTheChosenNameExactlyOrNone)
{
    const auto bin = std::filesystem::temp_directory_path() /
                     ("zentrop-zenity-names-" + std::to_string(getpid()));
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    platform::FileDialogRequest request;
    request.save = true;
    const char* const oldAll = getenv("LC_ALL");
    const std::string keptAll = oldAll ? oldAll : "";
    setenv("LC_ALL", "C", 1);
    const struct {
        const char* answer;  // printf format of the stand-in's output
        std::optional<std::filesystem::path> chosen;
    } cases[] = {
        {"/sets/m\\303\\274nchen.frac\\n", std::filesystem::path("/sets/m\303\274nchen.frac")},
        {"/sets/ctype-%s-all-%s\\n\" \"$LC_CTYPE\" \"$LC_ALL", std::filesystem::path("/sets/ctype-C.UTF-8-all-")},
        {"(null)\\n", std::nullopt},
        {"/sets/m\\374nchen.frac\\n", std::nullopt},
    };
    {
        PathOverride path(bin);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.answer);
            writeScript(bin / "zenity", std::string("printf \"") + c.answer + "\"\n");
            CoutCapture out;
            EXPECT_EQ(platform::systemFileDialog().choose(request), c.chosen);
            const std::string refusal = "The file dialog could not give back the chosen name exactly";
            EXPECT_EQ(out.text().find(refusal) == 0, !c.chosen) << out.text();
            EXPECT_EQ(platform::systemFileDialog().failure().find(refusal) == 0, !c.chosen);
        }
    }
    if (oldAll)
        setenv("LC_ALL", keptAll.c_str(), 1);
    else
        unsetenv("LC_ALL");
    std::filesystem::remove_all(bin);
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs xdotool, bounded in time; its output, or nullopt when it failed or
// found nothing.
std::optional<std::string> xdotool(const std::string& args)
{
    FILE* pipe = popen(("timeout 10 xdotool " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[256];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return pclose(pipe) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

// The zenity processes this test program started.
std::vector<pid_t> ourZenitys()
{
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;  // "pid (name) state ppid ..."
        std::getline(in, stat);
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos ||
            stat.substr(open + 1, close - open - 1) != "zenity")
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == getpid())
            found.push_back(std::stoi(stat.substr(0, open)));
    }
    return found;
}

// Kills every zenity this test program started, so a save waiting for one
// returns.
void killOurZenitys()
{
    for (pid_t pid : ourZenitys())
        kill(pid, SIGKILL);
}

// The id of the mapped window with this title of a zenity this test
// program started, or "" when there is none. Windows of other programs on
// the display are never touched.
std::string shownWindow(const std::string& title)
{
    for (pid_t pid : ourZenitys()) {
        const auto ids = xdotool("search --onlyvisible --pid " + std::to_string(pid) + " --name '^" +
                                 title + "$'");
        if (ids)
            return ids->substr(0, ids->find('\n'));
    }
    return "";
}

// Waits for the dialog titled `title` to come up and presses Return in it
// until it closes: nothing tells when a shown dialog starts taking keys, so
// a Return may come too early to count. A loaded machine can take seconds
// to close a dialog that took its Return, so another is pressed only after
// a long wait, and by the command that focuses this window: a Return sent
// after the window went would reach the window under the pointer, where
// the next dialog comes up. Returns what went wrong, or "".
std::string pressReturnIn(const std::string& title, const std::atomic<bool>& saveReturned)
{
    const auto upBy = Clock::now() + 60s;
    std::string window;
    while ((window = shownWindow(title)).empty()) {
        if (saveReturned)
            return "the save returned without showing \"" + title + "\"";
        if (Clock::now() > upBy)
            return "\"" + title + "\" did not come up within 60 s";
        std::this_thread::sleep_for(100ms);
    }
    constexpr int attempts = 4;
    for (int i = 0; i < attempts; ++i) {
        // One command: a chain stops at its first failure, so no Return is
        // sent once the window has gone.
        xdotool("windowfocus --sync " + window + " key Return");
        for (const auto closedBy = Clock::now() + 30s; Clock::now() < closedBy;) {
            if (shownWindow(title) != window)
                return "";
            std::this_thread::sleep_for(100ms);
        }
    }
    return "\"" + title + "\" stayed open after " + std::to_string(attempts) + " Returns";
}

}  // namespace

// The real dialog and question on the test display, driven with xdotool:
// Enter accepts the offered name "noext", whose saved name noext.FRAC is
// taken; the question comes up and Enter (its default, "No") keeps the file.
// The save waits for zenity as long as it is open, so the driver closes any
// dialog left open when a step fails or the save does not return in time.
TEST_F(FractalFileDialogs, TheRealDialogAsksAboutTheNameWithTheAddedExtension)
{
    if (!getenv("DISPLAY"))
        ZENTROP_WINDOW_TEST_CANNOT_RUN("needs a display");
    for (const char* tool : {"zenity", "xdotool"})
        if (std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()) != 0)
            ZENTROP_WINDOW_TEST_CANNOT_RUN(std::string(tool) + " is not installed");
    setFractalFileDialog(nullptr);
    const auto taken = dir / "noext.FRAC";
    testsupport::writeSetFile(taken, {record("X", 7), record("Y", 8), record("Z", 9)});
    const auto size = std::filesystem::file_size(taken);
    // The name field completes what it holds once the folder is read, which
    // can be after the dialog shows: with noext.FRAC alone it would become
    // "noext.FRAC", a name the dialog asks about itself. A second name with
    // the same start leaves nothing to complete.
    std::ofstream(dir / "noext2.frac") << "";
    lastSavePath = dir / "noext";

    std::atomic<bool> saveReturned{false};
    std::string problem;
    std::thread driver([&] {
        problem = pressReturnIn("Select Fractal File", saveReturned);
        if (problem.empty())
            problem = pressReturnIn("Replace file", saveReturned);
        const auto returnBy = Clock::now() + 30s;
        while (!saveReturned) {
            if (problem.empty() && Clock::now() > returnBy)
                problem = "the save did not return within 30 s of the last dialog closing";
            if (!problem.empty())
                killOurZenitys();
            std::this_thread::sleep_for(100ms);
        }
    });
    CoutCapture out;
    const bool saved = saveFractalsDialog();
    saveReturned = true;
    driver.join();

    EXPECT_EQ(problem, "") << out.text();
    EXPECT_FALSE(saved);
    EXPECT_EQ(std::filesystem::file_size(taken), size);
    EXPECT_EQ(lastSavePath, dir / "noext") << "a \"No\" changes nothing";
}

// The program saves "name.FRAC" for a name typed without extension, and
// users name files as they like: every filter of the dialogs matches the
// extensions in any case, as zenity applies its patterns.
TEST_F(FractalFileDialogs, FiltersMatchTheExtensionsInAnyCase)
{
    EXPECT_FALSE(loadFractalsDialog());
    std::vector<std::vector<std::string>> patterns;  // per filter
    for (const std::string& arg : platform::zenityCommand(dialog.requests.back())) {
        if (arg.rfind("--file-filter=", 0) != 0)
            continue;
        std::istringstream words(arg.substr(arg.find(" | ") + 3));
        patterns.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    ASSERT_EQ(patterns.size(), 4u);
    const auto matches = [&](std::size_t filter, const std::string& name) {
        for (const std::string& p : patterns[filter])
            if (fnmatch(p.c_str(), name.c_str(), 0) == 0)
                return true;
        return false;
    };
    struct Case {
        std::string name;
        bool inFilter[4];  // both versions, version 2, version 1, all files
    };
    const Case cases[] = {
        {"x.FRAC", {true, false, true, true}},   {"x.frac", {true, false, true, true}},
        {"x.Frac2", {true, true, false, true}},  {"x.FRAC2", {true, true, false, true}},
        {"x.frac2", {true, true, false, true}},  {"x.fracx", {false, false, false, true}},
        {"x.txt", {false, false, false, true}},  {"FRAC", {false, false, false, false}},
    };
    for (const Case& c : cases)
        for (std::size_t f = 0; f < 4; ++f)
            EXPECT_EQ(matches(f, c.name), c.inFilter[f]) << c.name << " in filter " << f;
}

// A dialog that cannot be shown (no zenity, or zenity failing) is said on
// the console and in the window, for both dialogs.
TEST_F(FractalFileDialogs, ADialogThatCannotBeShownIsReportedInTheWindow)
{
    setFractalFileDialog(nullptr);
    const auto bin = dir / "bin";
    std::filesystem::create_directories(bin);
    PathOverride path(bin);
    struct Case {
        std::string script;  // empty: no zenity at all
        std::string why;
    };
    const Case cases[] = {
        {"", "Could not show the file dialog: zenity is not available (No such file or directory)"},
        {"exit 5\n", "The file dialog failed (zenity exit status 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::filesystem::remove(bin / "zenity");
        if (!c.script.empty())
            writeScript(bin / "zenity", c.script);
        for (bool save : {false, true}) {
            statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
            CoutCapture out;
            EXPECT_FALSE(save ? saveFractalsDialog() : loadFractalsDialog());
            EXPECT_EQ(out.text(), c.why + "\n");
            EXPECT_EQ(statusOverlay->Messages(), std::vector<std::string>{c.why});
        }
    }
    // The user's cancel is no failure.
    writeScript(bin / "zenity", "exit 1\n");
    statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
    EXPECT_FALSE(loadFractalsDialog());
    EXPECT_TRUE(statusOverlay->Messages().empty());
}
