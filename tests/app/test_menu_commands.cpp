// The File, Fractals, Julia, Barnsley, Palette and Zoom commands, chosen
// through the real menus, and the benchmark start.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

#include "app/fractal_catalogue.h"
#include "app/fractal_files.h"
#include "app/fractal_files_test_hooks.h"
#include "app/fractal_list.h"
#include "app/lifecycle_callbacks.h"
#include "app/menu_commands.h"
#include "app/stepper.h"
#include "menu_test_fixture.h"
#include "platform/file_dialog.h"
#include "compute/compute_frame.h"
#include "compute/cpu_threads.h"
#include "toolkit/text_input.h"

namespace {

using GlutMenu::CGlutMenu;
using menutest::frames;
using menutest::MenuTest;
using menutest::ticked;
using Path = std::vector<std::string>;

// Answers every file dialog with `answer` (nullopt: cancelled).
class AnsweringDialog : public platform::FileDialog {
public:
    std::optional<std::filesystem::path> answer;
    // Counts every call to choose, so a test can prove that a command opened no dialog at all, as
    // the Benchmark From File test does while a benchmark is already running.
    int asked = 0;
    std::optional<std::filesystem::path> choose(const platform::FileDialogRequest&) override
    {
        ++asked;
        return answer;
    }
};

// Fixture that builds the menu tree right after the base SetUp, so each test starts with the menus
// in place. The list stays empty until a test calls makeList.
class MenuCommands : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Built without devices, so the Devices menu holds only the CPU rows. The tree tests show
        // that this tree has eight items there.
        build();
    }

    // n catalogue records with distinct ids, the first current and shown.
    static void makeList(int n)
    {
        for (int i = 0; i < n; ++i) {
            FractalRecord r = builtInFractalRecord(0, 0);
            r.id = i;
            // xMax is 2 + i so a test can tell which record was applied by reading viewXMax. For
            // example, record 2 gives 4.0 and record 0 gives 2.0. The names R0, R1, ... identify
            // queued records.
            r.xMax = 2 + i;
            r.name = std::string(1, 'R').append(std::to_string(i));
            fractalList.push_back(r);
        }
        currentFractal = 0;
        testsupport::showView(fractalList[0]);
    }
};

// Each catalogue item, in table order, appends one record, makes it current, queues it and applies
// it. Each choice costs exactly one frame and closes the lists while the bar stays visible. The
// table gives each item's type and its cx and cy.
TEST_F(MenuCommands, CatalogueItemsAppendQueueAndRequestOneFrameEach)
{
    struct Case {
        Path path;
        int type;
        long double cx, cy;
    };
    const Case cases[] = {
        {{"File", "Fractals", "Mandelbrot"}, 0, 0, 0},
        {{"File", "Fractals", "Sin"}, 2, 0, 0},
        {{"File", "Fractals", "Cos"}, 3, 0, 0},
        {{"File", "Fractals", "Sinh"}, 4, 0, 0},
        {{"File", "Fractals", "Cosh"}, 5, 0, 0},
        {{"File", "Fractals", "Dragon"}, 10, 1.6493, 0.961},
        {{"File", "Fractals", "Chebyshev T5"}, 11, 0, 0},
        {{"File", "Fractals", "Hermite H4"}, 12, 0, 0},
        {{"File", "Fractals", "Legendre P3"}, 13, 0, 0},
        {{"File", "Fractals", "Julia", "Default"}, 1, -0.8, 0.156},
        {{"File", "Fractals", "Julia", "San Marco"}, 1, 0, -0.75},
        {{"File", "Fractals", "Julia", "Douady's Rabbit"}, 1, -0.123, 0.745},
        {{"File", "Fractals", "Julia", "Siegel Disk"}, 1, -0.391, -0.587},
        {{"File", "Fractals", "Julia", "Dendrite"}, 1, 0, -1},
        {{"File", "Fractals", "Barnsley", "1st Fractal"}, 6, 0.6, 1.1},
        {{"File", "Fractals", "Barnsley", "2nd Fractal"}, 7, 0.6, 1.1},
        {{"File", "Fractals", "Barnsley", "3rd Fractal"}, 8, 1, 0},
        {{"File", "Fractals", "Barnsley", "Sierpinski"}, 9, 0, 0},
    };
    paletteAutoSwitch = false;  // no palette frames here
    makeList(2);
    currentFractal = 0;
    // Each row appends, so the list grows by one per case. It starts at 2, becomes 3 after the
    // Mandelbrot row with current index 2, and so on through all 18 rows.
    std::size_t count = fractalList.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.back());
        const int before = frames();
        choose(c.path);
        ASSERT_EQ(fractalList.size(), count + 1);
        count += 1;
        EXPECT_EQ(currentFractal, static_cast<int>(count) - 1);
        const FractalRecord& added = fractalList.back();
        EXPECT_EQ(added.type, c.type);
        // The table's literals are double constants, so the expected value is their double
        // rounding widened back to long double. The check can then be exact.
        EXPECT_EQ(added.cx, static_cast<long double>(static_cast<double>(c.cx)));
        EXPECT_EQ(added.cy, static_cast<long double>(static_cast<double>(c.cy)));
        ASSERT_FALSE(pendingFractals.empty());
        EXPECT_EQ(pendingFractals.back().id, added.id);
        EXPECT_EQ(liveFractal.id, added.id);
        EXPECT_EQ(viewXMax, added.xMax);  // applied
        EXPECT_EQ(frames(), before + 1);
        EXPECT_FALSE(menuBar.GetSubMenu(0)->visible);  // the lists closed after the choice
        EXPECT_TRUE(menuBar.visible);
    }
}

// The San Marco preset uses palette 1. Only with auto-switch does applying it change the palette,
// which costs a second frame and moves the tick to Red heatmap.
TEST_F(MenuCommands, AJuliaPresetWithAnotherPaletteRequestsASecondFrameOnlyWithAutoSwitch)
{
    for (bool autoSwitch : {true, false}) {
        SCOPED_TRACE(autoSwitch);
        paletteAutoSwitch = autoSwitch;
        // Reset to palette 0 on each pass, so the second pass also starts on a palette other than
        // the preset's.
        paletteType = 0;
        const int before = frames();
        choose({"File", "Fractals", "Julia", "San Marco"});
        EXPECT_EQ(frames(), before + (autoSwitch ? 2 : 1));
        EXPECT_EQ(paletteType, autoSwitch ? 1 : 0);
        EXPECT_EQ(ticked(paletteMenu(), "Red heatmap"), autoSwitch);
    }
}

TEST_F(MenuCommands, PaletteItemsSwitchTickAndAlwaysRequestExactlyOneFrame)
{
    struct Step {
        const char* label;
        int palette;
        bool autoSwitch;
    };
    // The steps run in order, and each starts from the state the previous one left. Auto-switch
    // reads true at first, so the two Auto-switch rows turn it off and then back on.
    const Step steps[] = {
        {"VGA Assignmnt", 0, true},   // already in use: still one frame
        {"Random Colours", 2, true}, {"Red heatmap", 1, true},
        {"Auto-switch", 1, false},    {"Auto-switch", 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        const int before = frames();
        choose({"Palette", s.label});
        EXPECT_EQ(paletteType, s.palette);
        EXPECT_EQ(paletteAutoSwitch, s.autoSwitch);
        EXPECT_EQ(frames(), before + 1);
        const CGlutMenu* p = paletteMenu();
        // Ticks 0 to 2 are the three palettes, and exactly one of them matches paletteType. Tick 3
        // mirrors auto-switch.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p->ticks.at(i), i == s.palette);
        EXPECT_EQ(p->ticks.at(3), s.autoSwitch);
    }
}

TEST_F(MenuCommands, PreviousAndNextStepApplyAndQueue)
{
    makeList(3);
    // Starts on the middle record of three, so one Next reaches the end and the second Next has
    // nowhere to go.
    currentFractal = 1;
    choose({"File", "Next Fractal"});
    EXPECT_EQ(currentFractal, 2);
    EXPECT_EQ(viewXMax, 4.0L);  // applied
    ASSERT_EQ(pendingFractals.size(), 1u);
    EXPECT_EQ(pendingFractals.back().name, "R2");
    EXPECT_EQ(frames(), 1);

    choose({"File", "Next Fractal"});  // at the end: a frame, nothing queued
    EXPECT_EQ(currentFractal, 2);
    EXPECT_EQ(pendingFractals.size(), 1u);
    EXPECT_EQ(frames(), 2);

    // Two Previous choices from record 2 reach record 0, each applying and queueing a record.
    // frames() reads 4 because every one of the four choices cost one frame, whether or not it
    // moved.
    choose({"File", "Previous Fractal"});
    choose({"File", "Previous Fractal"});
    EXPECT_EQ(currentFractal, 0);
    EXPECT_EQ(viewXMax, 2.0L);
    EXPECT_EQ(pendingFractals.back().name, "R0");
    EXPECT_EQ(frames(), 4);
}

TEST_F(MenuCommands, CycleTogglesEmptiesTheQueueAndRequestsAFrameEachTime)
{
    makeList(3);
    const CGlutMenu* file = menuBar.GetSubMenu(0);
    struct Expect {
        int direction;
        bool animating;
        bool tick;
    };
    // The first Cycle starts stepping forward with the item ticked, and the second stops it and
    // clears the tick.
    for (const Expect& e : {Expect{1, true, true}, Expect{0, false, false}}) {
        // A record is queued before each choice, so the test sees Cycle empty the queue both when
        // starting and when stopping.
        queueFractal(fractalList[1]);
        const int before = frames();
        choose({"File", "Cycle"});
        EXPECT_TRUE(pendingFractals.empty());
        EXPECT_EQ(frames(), before + 1);
        EXPECT_EQ(stepDirection, e.direction);
        EXPECT_EQ(animating, e.animating);
        EXPECT_EQ(ticked(file, "Cycle"), e.tick);
    }
}

TEST_F(MenuCommands, ZoomClickedOnTheBarArmsTheZoomAndHidesTheBar)
{
    // Without a window the mouse works in widget-space pixels.
    int hx = 0, hy = 0, x2 = 0, y2 = 0;
    menuBar.GetItemPosition(2, hx, hy);
    menuBar.GetItemExtent(2, x2, y2, hy);
    // The click lands on the centre of bar item 2, Zoom. That item has no sub-menu, so the bar's
    // own callback handles it.
    EXPECT_TRUE(menuBar.MouseCallback(0, 0, (hx + x2) / 2, (hy + y2) / 2));
    EXPECT_TRUE(zoomMode);
    EXPECT_FALSE(menuBar.visible);
    // Arming the zoom requests no frame.
    EXPECT_EQ(frames(), 0);
}

TEST_F(MenuCommands, TimingLogsToggleWithTheirTick)
{
    // The first toggle yields false, so the logs are on in the state the fixture gives. The second
    // toggle turns them back on.
    for (bool expected : {false, true}) {
        choose({"File", "Toggle Timing Logs"});
        EXPECT_EQ(timingLogs.load(), expected);
        EXPECT_EQ(ticked(menuBar.GetSubMenu(0), "Toggle Timing Logs"), expected);
    }
    // Neither toggle requests a frame.
    EXPECT_EQ(frames(), 0);
}

TEST_F(MenuCommands, QuitZeroesTheFramesAndSetsBothStopFlags)
{
    // Five outstanding frames make it visible that Quit discards them down to zero rather than
    // letting them finish.
    framesOutstanding = 5;
    choose({"File", "Quit"});
    EXPECT_EQ(frames(), 0);
    EXPECT_TRUE(quitRequested);
    EXPECT_TRUE(stopCompute);
}

TEST_F(MenuCommands, EitherQuitRequestAbandonsTheCpuFrames)
{
    // Both ways to quit are checked: the menu item, and the window-close callback called with a
    // null window.
    const std::pair<const char*, std::function<void()>> requests[] = {
        {"File > Quit", [] { choose({"File", "Quit"}); }},
        {"closing the window", [] { windowCloseCallback(nullptr); }},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        // 256×256 16-bit pixels, the size the pool is constructed with.
        std::vector<std::uint16_t> image(256 * 256);
        CPUThreads pool(2, 256, 256, image.data(), 2);
        // The global points at the local pool only while it lives. It is cleared again at the end
        // of the pass, so no later code reaches a destroyed pool.
        cpuThreads = &pool;
        // A first frame that succeeds shows that the pool works before the request. The refused
        // frame after it then shows the stop came from the request.
        ASSERT_TRUE(pool.RunFrame(1, -2, 1, -1.5, 1.5, 0, 0, 16, 4, 0));
        request();
        EXPECT_FALSE(pool.RunFrame(1, -2, 1, -1.5, 1.5, 0, 0, 16, 4, 0));
        cpuThreads = nullptr;
    }
}

TEST_F(MenuCommands, AnItemOutsideTheMenuRunsOnlyTheClosingSteps)
{
    makeList(2);
    // 99 lies past the File menu's eleven items, so no command matches. The callback is called
    // directly with that index.
    int item = 99;
    mainMenuCallback(item, menuBar.GetSubMenu(0), nullptr);
    EXPECT_EQ(frames(), 0);
    EXPECT_EQ(fractalList.size(), 2u);
    EXPECT_FALSE(quitRequested);
}

// Runs the stepper as the frame loop does, with every requested frame
// computed (and timed into a benchmark) at once, until the animation stops.
void runStepperToTheEnd()
{
    // The 500-pass cap makes a stepper that never stops fail the assertion below instead of
    // hanging the test.
    for (int pass = 0; pass < 500 && animating; ++pass) {
        {
            // Every outstanding frame is counted into the benchmark under the frames mutex, so
            // each pass leaves no frame outstanding when the stepper runs.
            std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
            for (; framesOutstanding > 0; --framesOutstanding)
                countBenchmarkFrame(1);
        }
        runStepperIfDue();
    }
    ASSERT_FALSE(animating);
}

// Benchmark on the CPU starts from record 0 with an empty queue and forces synchronous mode with
// its tick. It steps forward without ticking Cycle and requests no frame itself. It leaves the
// sharing and shader settings as they were and asks for no kernel rebuild.
TEST_F(MenuCommands, BenchmarkOnTheCpuStartsFromRecordZeroAndLeavesTheSharingSettings)
{
    makeList(3);
    currentFractal = 2;
    queueFractal(fractalList[2]);
    // Sharing and shaders are off beforehand, so the test can see that a CPU benchmark does not
    // turn them on.
    interopAllowed = false;
    useGL2 = false;
    choose({"File", "Benchmark"});
    EXPECT_EQ(currentFractal, 0);
    EXPECT_TRUE(pendingFractals.empty());
    EXPECT_TRUE(syncMode);
    EXPECT_TRUE(ticked(devicesMenu(), "Synchronous Mode (faster/menus less responsive)"));
    EXPECT_TRUE(benchmarkMode);
    EXPECT_EQ(stepDirection, 1);
    EXPECT_TRUE(animating);
    EXPECT_FALSE(ticked(menuBar.GetSubMenu(0), "Cycle"));
    EXPECT_EQ(frames(), 0);
    EXPECT_FALSE(interopAllowed);
    EXPECT_FALSE(useGL2);
    EXPECT_FALSE(interopInUse);
    // The saved allowance and device index read true and -1, not the false allowance set above.
    EXPECT_TRUE(savedInteropAllowed);
    EXPECT_EQ(savedCLDeviceIndex, -1);
    EXPECT_FALSE(kernelBuildState.rebuildRequested());

    // The stepper's first pass applies and queues record 0.
    runStepperIfDue();
    EXPECT_EQ(pendingFractals.front().name, "R0");
    // Its end turns synchronous mode and its tick back off.
    runStepperToTheEnd();
    EXPECT_FALSE(benchmarkMode);
    EXPECT_FALSE(syncMode);
    EXPECT_FALSE(ticked(devicesMenu(), "Synchronous Mode (faster/menus less responsive)"));
}

TEST_F(MenuCommands, BenchmarkOnADeviceTurnsSharingOnAndItsEndRestoresTheAllowance)
{
    // One device that shares but lacks double precision, with the user's sharing allowance off.
    // The build comes after the settings, so the tree reflects them.
    cpuMode = false;
    clDeviceIndex = 0;
    useGL2 = false;
    interopAllowed = false;
    build({{"Gfx:OpenCL 1.2", false, true}});
    ASSERT_FALSE(interopInUse);
    makeList(2);

    choose({"File", "Benchmark"});
    EXPECT_TRUE(interopAllowed);
    // The user's allowance (false) and device index (0) are saved before sharing is forced on, and
    // the end of the run restores the allowance from them.
    EXPECT_FALSE(savedInteropAllowed);
    EXPECT_EQ(savedCLDeviceIndex, 0);
    EXPECT_TRUE(useGL2);  // the shaders exist
    EXPECT_TRUE(interopInUse);
    EXPECT_TRUE(kernelBuildState.rebuildRequested());  // sharing changed
    EXPECT_TRUE(ticked(devicesMenu(), "Use OpenGL fragment shaders"));
    EXPECT_TRUE(ticked(devicesMenu(), "Use OpenGL/OpenCL interop"));
    // The build semaphore holds a release, which goes with the requested rebuild.
    EXPECT_TRUE(buildSemaphore.try_acquire());

    runStepperToTheEnd();
    EXPECT_FALSE(interopAllowed);
    EXPECT_FALSE(benchmarkMode);
}

// A user who turned sharing off on a device that shares, benchmarking.
class MenuBenchmarkOnADevice : public MenuCommands {
protected:
    // Starts a device benchmark with the user's sharing allowance off, as each test below needs.
    // It then drains every release of the build semaphore, so the tests start with none pending.
    void SetUp() override
    {
        MenuCommands::SetUp();
        cpuMode = false;
        clDeviceIndex = 0;
        interopAllowed = false;
        build({{"Gfx:OpenCL 1.2", false, true}});
        makeList(3);
        choose({"File", "Benchmark"});
        ASSERT_TRUE(interopInUse);
        while (buildSemaphore.try_acquire()) {
        }
    }
};

TEST_F(MenuBenchmarkOnADevice, ASecondBenchmarkWhileOneRunsIsIgnored)
{
    runStepperIfDue();
    // Cleared so that any rebuild request seen afterwards can only come from the second Benchmark
    // choice.
    kernelBuildState.reset();
    choose({"File", "Benchmark"});
    EXPECT_FALSE(savedInteropAllowed) << "the user's setting is still the one saved";
    EXPECT_FALSE(kernelBuildState.rebuildRequested());
    EXPECT_TRUE(pendingFractals.size() == 1 && pendingFractals[0].name == "R0")
        << "the running benchmark was not restarted";
    // When the first run ends, sharing goes back off and its tick is cleared, as the user had it.
    runStepperToTheEnd();
    EXPECT_FALSE(interopAllowed);
    EXPECT_FALSE(interopInUse);
    EXPECT_FALSE(ticked(devicesMenu(), "Use OpenGL/OpenCL interop"));
}

TEST_F(MenuBenchmarkOnADevice, CycleDuringABenchmarkEndsItWithoutAReportAndStops)
{
    // The first stepper pass queues record 0. stdout is then captured to prove that stopping the
    // run prints no total.
    runStepperIfDue();
    testing::internal::CaptureStdout();
    choose({"File", "Cycle"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Total rendering time"), std::string::npos) << out;
    EXPECT_FALSE(benchmarkMode);
    EXPECT_FALSE(syncMode);
    EXPECT_FALSE(ticked(devicesMenu(), "Synchronous Mode (faster/menus less responsive)"));
    EXPECT_FALSE(interopAllowed);
    EXPECT_FALSE(interopInUse);
    EXPECT_FALSE(ticked(devicesMenu(), "Use OpenGL/OpenCL interop"));
    EXPECT_TRUE(kernelBuildState.rebuildRequested()) << "the kernels were built with sharing";
    EXPECT_EQ(stepDirection, 0);
    EXPECT_FALSE(animating);
    EXPECT_FALSE(ticked(menuBar.GetSubMenu(0), "Cycle"));
    // With stepping stopped, the stepper has nothing due.
    EXPECT_FALSE(runStepperIfDue());
    // Chosen again, it cycles.
    choose({"File", "Cycle"});
    EXPECT_EQ(stepDirection, 1);
    EXPECT_TRUE(ticked(menuBar.GetSubMenu(0), "Cycle"));
}

// The run moved to the CPU (the user's choice, or a failed kernel build,
// which chooses it the same way): the sharing allowance is still the user's
// at the end.
TEST_F(MenuBenchmarkOnADevice, ItsEndOnTheCpuGivesTheSharingAllowanceBack)
{
    // Record 0 is queued, then the run moves to the CPU mid-benchmark.
    runStepperIfDue();
    choose({"Devices", "CPU"});
    ASSERT_TRUE(cpuMode);
    runStepperToTheEnd();
    EXPECT_FALSE(benchmarkMode);
    EXPECT_FALSE(interopAllowed);
    // Choosing the device again afterwards keeps sharing off, because the allowance given back was
    // the user's false.
    choose({"Devices", "Gfx:OpenCL 1.2"});
    EXPECT_FALSE(interopInUse);
    EXPECT_FALSE(ticked(devicesMenu(), "Use OpenGL/OpenCL interop"));
}

// Fixture that routes every file dialog to an AnsweringDialog. It names a temporary set file after
// the process id, so test processes running at the same time do not share a file.
class MenuFileCommands : public MenuCommands {
protected:
    void SetUp() override
    {
        MenuCommands::SetUp();
        setFractalFileDialog(&dialog);
        file = std::filesystem::temp_directory_path() /
               std::string("zentrop_menu_").append(std::to_string(::getpid())).append(".frac2");
    }
    void TearDown() override
    {
        // The dialog is a member that dies with the fixture, so it is unregistered first. The file
        // and the current and last save names are then reset for the next test.
        setFractalFileDialog(nullptr);
        std::filesystem::remove(file);
        currentFileName.clear();
        lastSavePath = "Fractal1";
        MenuCommands::TearDown();
    }
    AnsweringDialog dialog;
    std::filesystem::path file;
};

TEST_F(MenuFileCommands, SaveThenLoadThroughTheMenusReplacesTheSet)
{
    makeList(3);
    dialog.answer = file;
    choose({"File", "Save to disk"});
    ASSERT_TRUE(std::filesystem::exists(file));

    // A fourth record, so that the load's result of three shows the saved set replaced the list
    // rather than being appended.
    addBuiltInFractal(2, 0);
    ASSERT_EQ(fractalList.size(), 4u);
    const int before = frames();
    choose({"File", "Load from disk"});
    ASSERT_EQ(fractalList.size(), 3u);
    EXPECT_EQ(fractalList[2].name, "R2");
    EXPECT_EQ(currentFractal, 0);
    EXPECT_EQ(frames(), before + 1);
    // One dialog for Save and one for Load.
    EXPECT_EQ(dialog.asked, 2);
}

TEST_F(MenuFileCommands, BenchmarkFromFileLoadsTheFileOrBenchmarksTheSetAsItWas)
{
    makeList(2);
    dialog.answer = file;
    choose({"File", "Save to disk"});
    // A third record made current, so the cancelled case can show the set kept at three records
    // while the benchmark starts from record 0.
    fractalList.push_back(fractalList[0]);
    currentFractal = 2;

    dialog.answer.reset();  // cancelled: the set as it was
    choose({"File", "Benchmark From File"});
    EXPECT_EQ(fractalList.size(), 3u);
    EXPECT_EQ(currentFractal, 0);
    EXPECT_TRUE(benchmarkMode);
    EXPECT_TRUE(animating);

    // The first benchmark's flags are cleared by hand, so the next choice is not ignored as a
    // second benchmark.
    benchmarkMode = false;
    animating = false;
    currentFractal = 2;
    dialog.answer = file;  // loaded, then benchmarked from its first record
    choose({"File", "Benchmark From File"});
    EXPECT_EQ(fractalList.size(), 2u);
    EXPECT_EQ(currentFractal, 0);
    EXPECT_TRUE(benchmarkMode);

    // While that benchmark runs a second one is not started: no dialog.
    const int asked = dialog.asked;
    choose({"File", "Benchmark From File"});
    EXPECT_EQ(dialog.asked, asked);

    // A file that does not load is reported and nothing is benchmarked, so
    // no total of the old set reads as the file's figure.
    benchmarkMode = false;
    animating = false;
    stepDirection = 0;
    currentFractal = 1;
    // The saved file is overwritten with text that does not load as a set.
    std::ofstream(file, std::ios::trunc) << "not a set";
    testing::internal::CaptureStdout();
    choose({"File", "Benchmark From File"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Could not read from disk\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Benchmark cancelled: the fractal set could not be loaded\n"),
              std::string::npos) << out;
    EXPECT_FALSE(benchmarkMode);
    EXPECT_FALSE(animating);
    EXPECT_EQ(fractalList.size(), 2u);
    // The set and the current record are left exactly as they were: two records, record 1 current.
    EXPECT_EQ(currentFractal, 1);
}

// Information opens the text box on the current record, whose first entry is its name, and
// requests no frame.
TEST_F(MenuCommands, InformationOpensTheDialogOnTheCurrentRecordAndRequestsNoFrame)
{
    makeList(1);
    choose({"File", "Information"});
    ASSERT_EQ(currentTextInput, &infoDialog);
    EXPECT_EQ(infoDialog.title, "Fractal information");
    EXPECT_EQ(infoDialog.entryValues.at(0), "R0");
    EXPECT_EQ(frames(), 0);
    // While the box is open the menus pass every key to it.
    EXPECT_TRUE(menuBar.KeyboardCallback(GLFW_KEY_ESCAPE, 0));
    // Escape closes the box, leaving no text input current or open.
    EXPECT_EQ(currentTextInput, nullptr);
    EXPECT_EQ(openTextInputs, 0);
}

// Without makeList the set is empty. The benchmark keeps -1 as the current record and the stepper
// still runs it to an end.
TEST_F(MenuCommands, BenchmarkOnAnEmptySetKeepsNoCurrentRecordAndEnds)
{
    choose({"File", "Benchmark"});
    EXPECT_EQ(currentFractal, -1);
    runStepperToTheEnd();
    EXPECT_FALSE(benchmarkMode);
}

}  // namespace
