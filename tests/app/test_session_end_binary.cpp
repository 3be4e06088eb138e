// Only the user ends a session: the real program on situations that used to
// end it or hang it. A display that goes away ends it at once, with the
// display's exit code, on the CPU and on the OpenCL device; a console that
// nobody reads any more (`| head`) does not end it; and under the C locale
// a set saved under a non-ASCII name in the real dialog is that file and
// loads back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/display_errors.h"
#include "support/child_process.h"
#include "support/wait_for_state.h"
#include "support/window_tests.h"

// Last: Xlib defines names as macros (None, Status, Bool).
#include <X11/Xlib.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;

bool xdotool(const std::string& args)
{
    return std::system(("LC_ALL=C.UTF-8 timeout 20 xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Types `keys` into the window of process `pid`, once it holds the focus.
bool typeInto(int pid, const std::string& keys)
{
    const std::string window = testsupport::focusWindowOf(pid);
    return !window.empty() && xdotool("key --window " + window + " --delay 200 " + keys);
}

bool hasOpenCLDevice()
{
    std::string out;
    testsupport::runToEnd({testsupport::zentropBinary(), "--list"}, &out, 60s);
    return out.find("Device ID: 1") != std::string::npos;
}

// A fresh folder, removed with everything in it.
struct TemporaryFolder {
    TemporaryFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "zentrop-session-XXXXXX").string();
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path = name;
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Ends, by its id, a process the test started that is still running when
// the test leaves (the program behind a shell, a dialog the program opened).
struct EndOnExit {
    ~EndOnExit()
    {
        for (int pid : pids)
            kill(pid, SIGKILL);
    }
    std::vector<int> pids;
};

// The ids of the running children of `parent` called `name`.
std::vector<int> childrenNamed(int parent, const std::string& name)
{
    std::vector<int> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;  // "pid (name) state ppid ..."
        std::getline(in, stat);
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos ||
            stat.substr(open + 1, close - open - 1) != name)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        int ppid = 0;
        if (rest >> state >> ppid && ppid == parent)
            found.push_back(std::stoi(stat.substr(0, open)));
    }
    return found;
}

// Gives the focus to the dialog titled `title` of a zenity that process
// `program` started, once it is shown; returns that zenity's id, 0 when no
// such dialog took the focus. Windows of other programs are never touched.
int focusDialog(int program, const std::string& title)
{
    int shown = 0;
    waitForState([&] {
        for (int pid : childrenNamed(program, "zenity"))
            if (!testsupport::xwin("focus", pid, {}, title).empty())
                shown = pid;
        if (!shown)
            std::this_thread::sleep_for(20ms);
        return shown != 0;
    });
    return shown;
}

// A key for one character on the display's keyboard while this lives.
// xdotool types a character the keyboard lacks by binding it to a spare
// key for a moment; a busy client may look that key up after it was
// unbound again, and the character is lost.
struct KeyOnKeyboard {
    KeyOnKeyboard(KeySym lower, KeySym upper) : display(XOpenDisplay(nullptr))
    {
        if (!display)
            return;
        int min = 0, max = 0, perKey = 0;
        XDisplayKeycodes(display, &min, &max);
        KeySym* map = XGetKeyboardMapping(display, min, max - min + 1, &perKey);
        for (int code = max; code >= min && !keycode; --code) {
            const KeySym* syms = map + (code - min) * perKey;
            if (std::all_of(syms, syms + perKey, [](KeySym k) { return k == NoSymbol; }))
                keycode = code;
        }
        XFree(map);
        if (keycode) {
            KeySym syms[2] = {lower, upper};
            XChangeKeyboardMapping(display, keycode, 2, syms, 1);
            XSync(display, False);
        }
    }
    ~KeyOnKeyboard()
    {
        if (keycode) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(display, keycode, 2, none, 1);
        }
        if (display)
            XCloseDisplay(display);
    }
    KeyOnKeyboard(const KeyOnKeyboard&) = delete;
    KeyOnKeyboard& operator=(const KeyOnKeyboard&) = delete;
    Display* display;
    int keycode = 0;
};

}  // namespace

// The X server of the session ends (the script's Xvfb, an ssh -X session
// that drops) while frames are being computed.
TEST(SessionEndBinary, TheDisplayEndingUnderTheProgramEndsItAtOnce)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        ZENTROP_WINDOW_TEST_CANNOT_RUN("Xvfb is not installed");
    const bool device = hasOpenCLDevice();
    for (const char* where : {"--cpu2", "--device0"}) {
        SCOPED_TRACE(where);
        if (std::string(where) == "--device0" && !device) {
            ADD_FAILURE() << "no OpenCL device (PoCL) to compute on";
            continue;
        }
        // A display of the test's own, which it may end; it prints its number.
        ChildProcess server({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten",
                             "tcp", "-noreset"});
        ASSERT_TRUE(server.waitForOutput("\n", 60s)) << server.err();
        std::string display = ":";
        display += server.out().substr(0, server.out().find('\n'));

        ChildProcess p({testsupport::zentropBinary(), where}, {{"DISPLAY", display}});
        ASSERT_TRUE(p.waitForOutput("Frame time ", 180s)) << p.out() << p.err();
        kill(server.pid(), SIGTERM);
        const auto ended = std::chrono::steady_clock::now();
        // A hang would take for ever; the limit only bounds a loaded machine.
        EXPECT_EQ(p.waitExit(60s), platform::displayLostExitCode) << p.out() << p.err();
        std::printf("[ FIGURE   ] %s: ended %.2f s after its display\n", where,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - ended).count());
        EXPECT_NE(p.out().find("The connection to the display " + display + " was lost. Exiting"),
                  std::string::npos)
            << p.out();
        server.waitExit(60s);
    }
}

// `zentrop --cpu | head -n 3`: once the reader has its lines and goes,
// every later line goes to a pipe nobody reads. Stepping and the shut-down
// still write lines; the session goes on and "Quit" ends it with 0.
TEST(SessionEndBinary, AConsoleNobodyReadsDoesNotEndTheSession)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        ZENTROP_WINDOW_TEST_CANNOT_RUN("xdotool is not installed");
    int console[2];
    ASSERT_EQ(pipe(console), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, console[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, console[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string program = testsupport::zentropBinary();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--cpu2"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(console[1]);
    EndOnExit guard{{pid}};

    // head -n 3: three lines, then the reading end closes.
    std::string head;
    char c;
    while (std::count(head.begin(), head.end(), '\n') < 3 && read(console[0], &c, 1) == 1)
        head += c;
    close(console[0]);
    ASSERT_EQ(std::count(head.begin(), head.end(), '\n'), 3) << head;

    // Shift+Right and Shift+Left step through the set; Enter opens "File",
    // Up wraps to its last item, "Quit". The chords go to the focused
    // window, which the program's window may only become once shown.
    for (const char* step : {"Right", "Left", "Right"}) {
        ASSERT_FALSE(testsupport::focusWindowOf(pid).empty());
        ASSERT_TRUE(xdotool(std::string("keydown shift key ") + step + " keyup shift"));
    }
    ASSERT_TRUE(typeInto(pid, "Return Up Return"));
    int status = 0;
    ASSERT_TRUE(waitForState([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    guard.pids.clear();
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

// Under the C locale (containers, ssh sessions) a name typed into the real
// save dialog comes back as typed: "münchen.frac" is written as that file,
// not as "m?nchen.frac", and the load dialog reads it back.
TEST(SessionEndBinary, UnderTheCLocaleANonAsciiNameIsSavedAndLoadedAsTyped)
{
    for (const char* tool : {"zenity", "xdotool"})
        if (std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()) != 0)
            ZENTROP_WINDOW_TEST_CANNOT_RUN(std::string(tool) + " is not installed");
    const TemporaryFolder folder;
    const std::string name = "m\xc3\xbcnchen.frac";  // münchen.frac
    const KeyOnKeyboard umlaut(XK_udiaeresis, XK_Udiaeresis);
    ChildProcess p({testsupport::zentropBinary(), "--cpu2"}, {{"LANG", "C"}, {"LC_ALL", "C"}},
                   folder.path.string());
    ASSERT_TRUE(p.waitForOutput("OpenGL 2.0 is ", 60s)) << p.out();
    EndOnExit dialogs;
    const auto endDialogs = [&] {
        for (int pid : childrenNamed(p.pid(), "zenity"))
            dialogs.pids.push_back(pid);
    };
    // "File", then "Save to disk", second from the end.
    ASSERT_TRUE(typeInto(p.pid(), "Return Up Up Return"));
    int dialog = focusDialog(p.pid(), "Select Fractal File");
    endDialogs();
    ASSERT_NE(dialog, 0);
    ASSERT_TRUE(xdotool("key ctrl+a"));
    ASSERT_TRUE(xdotool("type --delay 80 '" + name + "'"));
    ASSERT_FALSE(testsupport::focusWindowOf(dialog, "Select Fractal File").empty());
    ASSERT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(p.waitForOutput("Saved fractal 0", 120s)) << p.out();
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        listing.push_back(entry.path().filename().string());
    EXPECT_EQ(listing, std::vector<std::string>{name});

    // "Load from disk", third from the end; a name starting with '/' opens
    // the dialog's location field.
    ASSERT_TRUE(typeInto(p.pid(), "Return Up Up Up Return"));
    dialog = focusDialog(p.pid(), "Load fractals");
    endDialogs();
    ASSERT_NE(dialog, 0);
    ASSERT_TRUE(xdotool("type --delay 80 '" + (folder.path / name).string() + "'"));
    ASSERT_FALSE(testsupport::focusWindowOf(dialog, "Load fractals").empty());
    ASSERT_TRUE(xdotool("key Return"));
    EXPECT_TRUE(p.waitForOutput("Loaded  1 fractals.", 120s)) << p.out();

    ASSERT_TRUE(typeInto(p.pid(), "Return Up Return"));
    EXPECT_EQ(p.waitExit(60s), 0) << p.out();
}
