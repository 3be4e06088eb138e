// The command line: every option's settings and console lines, the order
// rules, device index checks, --list and --help, and the real binary's exit
// codes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/state.h"
#include "support/child_process.h"

using namespace std::chrono_literals;

namespace {

// The settings the parser writes, captured and restored around each test.
struct Settings {
    // Each field shadows the global of the same name. These initialisers are the state every parse
    // starts from, because SetUp and each table case apply a default Settings first, so a case's
    // expectation lists only what its options change.
    bool cpuMode = false;
    int cpuThreadCount = 4;
    std::int64_t clDeviceIndex = -1;
    bool benchmarkMode = false;
    bool animating = false;
    int stepDirection = 0;
    bool interopAllowed = true;
    bool syncMode = false;
    bool useDouble = false;
    bool useExtended = false;
    bool tenBitColour = true;
    bool useGL2 = true;

    // The :: qualifier reaches the program's globals past the members that share their names;
    // apply writes the same twelve values back.
    static Settings current()
    {
        Settings s;
        s.cpuMode = ::cpuMode;
        s.cpuThreadCount = ::cpuThreadCount;
        s.clDeviceIndex = ::clDeviceIndex;
        s.benchmarkMode = ::benchmarkMode;
        s.animating = ::animating;
        s.stepDirection = ::stepDirection;
        s.interopAllowed = ::interopAllowed;
        s.syncMode = ::syncMode;
        s.useDouble = ::useDouble;
        s.useExtended = ::useExtended;
        s.tenBitColour = ::tenBitColour;
        s.useGL2 = ::useGL2;
        return s;
    }
    void apply() const
    {
        ::cpuMode = cpuMode;
        ::cpuThreadCount = cpuThreadCount;
        ::clDeviceIndex = clDeviceIndex;
        ::benchmarkMode = benchmarkMode;
        ::animating = animating;
        ::stepDirection = stepDirection;
        ::interopAllowed = interopAllowed;
        ::syncMode = syncMode;
        ::useDouble = useDouble;
        ::useExtended = useExtended;
        ::tenBitColour = tenBitColour;
        ::useGL2 = useGL2;
    }
    // The defaulted comparison checks all twelve fields, so a case fails on any setting it did not
    // expect to change.
    bool operator==(const Settings&) const = default;
};

// Lets gtest print both sides of a failed Settings comparison. Benchmark, animating and step
// direction are printed with no separator, so a benchmark start prints as bench 111.
std::ostream& operator<<(std::ostream& os, const Settings& s)
{
    return os << "cpu " << s.cpuMode << "/" << s.cpuThreadCount << " device " << s.clDeviceIndex
              << " bench " << s.benchmarkMode << s.animating << s.stepDirection << " interop "
              << s.interopAllowed << " sync " << s.syncMode << " double " << s.useDouble
              << " extended " << s.useExtended << " tenBit " << s.tenBitColour << " gl2 "
              << s.useGL2;
}

// A device list of a chosen length, recording the parser's calls.
struct FakeDevices {
    // Answers the parser's question whether the device library is present; with false, the tests
    // below expect no enumeration at all.
    bool library = true;
    std::size_t count = 0;
    std::vector<bool> enumerations;  // the print flag of each call

    // The three callbacks capture this, so they read library and count as they stand when the
    // parser calls them, and the FakeDevices must outlive the parse.
    CommandLineDevices access()
    {
        return {[this] { return library; }, [this](bool print) { enumerations.push_back(print); },
                [this] { return count; }};
    }
};

// exit holds the code the parser asks the program to end with, and is empty when start-up should
// go on; out holds everything written to the parser's stream.
struct Parsed {
    std::optional<int> exit;
    std::string out;
    bool precisionForced = false;
    std::filesystem::path benchFile;
};

class CommandLine : public ::testing::Test {
protected:
    // Saves the globals and maxCPUThreads, pins maxCPUThreads to 4 so thread counts are capped the
    // same on any machine, and starts from the default settings; TearDown restores what was saved.
    void SetUp() override
    {
        saved = Settings::current();
        savedMax = maxCPUThreads;
        maxCPUThreads = 4;
        Settings{}.apply();
    }
    void TearDown() override
    {
        saved.apply();
        maxCPUThreads = savedMax;
    }

    Parsed parse(std::vector<std::string> args)
    {
        // A program path goes first, as in a real argv, because element zero is never read as an
        // option.
        args.insert(args.begin(), "/opt/zentrop/zentrop");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // A trailing null, as in the real argv; argc counts only the strings before it. The
        // pointers point into args, which lives until the call returns.
        argv.push_back(nullptr);
        Parsed p;
        std::ostringstream out;
        p.exit = parseArguments(static_cast<int>(args.size()), argv.data(), &p.precisionForced,
                                &p.benchFile, devices.access(), out);
        p.out = out.str();
        return p;
    }

    FakeDevices devices;
    Settings saved;
    int savedMax = 1;
};

struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* out;
    bool forced;
    // A plain function pointer: the captureless lambdas in the table convert to it, and each call
    // yields a fresh expected Settings.
    Settings (*expect)();
};

Settings defaults() { return {}; }

// What --bench: alone leaves: benchmark mode, animation and synchronous mode on, stepping forward
// by one, everything else at its default.
Settings benchmarkOn()
{
    auto s = defaults();
    s.benchmarkMode = s.animating = s.syncMode = true;
    s.stepDirection = 1;
    return s;
}

// Thread counts follow the pinned maximum of 4: --cpu64, --cpu5 and an overlong number print 4,
// --cpu3 stays 3, and --cpu, --cpu0 and --cpu-3 also print 4. Only precision options set the
// forced flag, and --single clears double but leaves extended on.
const Case cases[] = {
    {"no options", {}, "", false, [] { return defaults(); }},
    {"--cpu4", {"--cpu4"}, "CPU Threads: 4\n", false,
     [] { auto s = defaults(); s.cpuMode = true; s.cpuThreadCount = 4; return s; }},
    {"--cpu alone takes the hardware count", {"--cpu"}, "CPU Threads: 4\n", false,
     [] { auto s = defaults(); s.cpuMode = true; return s; }},
    {"--cpu0", {"--cpu0"}, "CPU Threads: 4\n", false,
     [] { auto s = defaults(); s.cpuMode = true; return s; }},
    {"--cpu-3", {"--cpu-3"}, "CPU Threads: 4\n", false,
     [] { auto s = defaults(); s.cpuMode = true; return s; }},
    // The pool has one worker per hardware thread: more are not used, so
    // they are not promised.
    {"--cpu64 gets the pool's 4 workers", {"--cpu64"}, "CPU Threads: 4\n", false,
     [] { auto s = defaults(); s.cpuMode = true; s.cpuThreadCount = 4; return s; }},
    {"--cpu5 as well", {"--cpu5"}, "CPU Threads: 4\n", false,
     [] { auto s = defaults(); s.cpuMode = true; s.cpuThreadCount = 4; return s; }},
    {"a number too long for an int as well", {"--cpu99999999999999999999999"},
     "CPU Threads: 4\n", false,
     [] { auto s = defaults(); s.cpuMode = true; s.cpuThreadCount = 4; return s; }},
    {"--cpu3 within the pool", {"--cpu3"}, "CPU Threads: 3\n", false,
     [] { auto s = defaults(); s.cpuMode = true; s.cpuThreadCount = 3; return s; }},
    {"--CPU4 is case-sensitive", {"--CPU4"}, "", false, [] { return defaults(); }},
    {"--single", {"--single"}, "", true, [] { return defaults(); }},
    {"--double", {"--double"}, "", true, [] { auto s = defaults(); s.useDouble = true; return s; }},
    {"--extended then --single keeps extended", {"--extended", "--single"}, "", true,
     [] { auto s = defaults(); s.useExtended = true; return s; }},
    {"--double then --single", {"--double", "--single"}, "", true, [] { return defaults(); }},
    {"--10bit", {"--10bit"}, "32 bit colour\n", false, [] { return defaults(); }},
    {"--30bit after --8bit", {"--8bit", "--30bit"}, "24 bit colour\n32 bit colour\n", false,
     [] { return defaults(); }},
    {"--32bit after --24bit", {"--24bit", "--32bit"}, "24 bit colour\n32 bit colour\n", false,
     [] { return defaults(); }},
    {"--8bit", {"--8bit"}, "24 bit colour\n", false,
     [] { auto s = defaults(); s.tenBitColour = false; return s; }},
    {"--24bit", {"--24bit"}, "24 bit colour\n", false,
     [] { auto s = defaults(); s.tenBitColour = false; return s; }},
    {"--nogl2", {"--nogl2"}, "", false, [] { auto s = defaults(); s.useGL2 = false; return s; }},
    {"--gl2 after --nogl2", {"--nogl2", "--gl2"}, "", false, [] { return defaults(); }},
    {"--nointerop", {"--nointerop"}, "", false,
     [] { auto s = defaults(); s.interopAllowed = false; return s; }},
    {"--interop after --nointerop", {"--nointerop", "--interop"},
     "Got interop enabling command line switch\n", false, [] { return defaults(); }},
    {"--sync", {"--sync"}, "", false, [] { auto s = defaults(); s.syncMode = true; return s; }},
    {"--async after --sync", {"--sync", "--async"}, "", false, [] { return defaults(); }},
    {"--bench: sets the benchmark settings", {"--nointerop", "--bench:set.frac2"}, "", false,
     [] {
         // --nointerop came before --bench:, yet interop is allowed again, so the benchmark option
         // resets interop as well as turning sync on.
         auto s = defaults();
         s.benchmarkMode = s.animating = s.syncMode = true;
         s.stepDirection = 1;
         return s;
     }},
    {"--bench: then --async and --nointerop", {"--bench:set.frac2", "--async", "--nointerop"}, "",
     false,
     [] {
         // Options after --bench: still apply over it: --async turns sync back off and --nointerop
         // disables interop.
         auto s = defaults();
         s.benchmarkMode = s.animating = true;
         s.stepDirection = 1;
         s.interopAllowed = false;
         return s;
     }},
    // An element that begins with the benchmark option is that option,
    // whatever other option texts its file name holds.
    {"--bench:--cpu2.frac", {"--bench:--cpu2.frac"}, "", false, benchmarkOn},
    {"--bench:/sets/run--cpu2.frac", {"--bench:/sets/run--cpu2.frac"}, "", false, benchmarkOn},
    {"--bench:/x/--device9.frac", {"--bench:/x/--device9.frac"}, "", false, benchmarkOn},
    {"--bench:--list and --help", {"--bench:--help", "--bench:--list"}, "", false, benchmarkOn},
    {"--bench:my--nogl2--single.frac", {"--bench:my--nogl2--single.frac"}, "", false, benchmarkOn},
    // Elsewhere in an element the options keep their order.
    {"x--bench:--cpu2 is the CPU option", {"x--bench:--cpu2"}, "CPU Threads: 4\n", false,
     [] { auto s = defaults(); s.cpuMode = true; return s; }},
    {"--list2 is ignored", {"--list2"}, "", false, [] { return defaults(); }},
    {"unknown arguments are ignored silently", {"file.frac", "-x", "--verbose"}, "", false,
     [] { return defaults(); }},
};

}  // namespace

TEST_F(CommandLine, EachOptionWritesItsSettingsAndLines)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset before every case so one case's settings do not carry into the next; SetUp runs
        // only once for the whole table.
        Settings{}.apply();
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.exit.has_value());
        EXPECT_EQ(p.out, c.out);
        EXPECT_EQ(p.precisionForced, c.forced);
        EXPECT_EQ(Settings::current(), c.expect());
    }
}

TEST_F(CommandLine, TheProgramsOwnPathIsNoOption)
{
    // Element zero produces no output, no settings and no device enumeration, even when it is
    // --list or contains option texts.
    for (std::string path : {"/opt/inst--cpu/zentrop", "--list", "/opt/--bench:x/--nogl2/zentrop"}) {
        SCOPED_TRACE(path);
        char* argv[] = {path.data(), nullptr};
        bool forced = false;
        std::filesystem::path benchFile;
        std::ostringstream out;
        EXPECT_FALSE(parseArguments(1, argv, &forced, &benchFile, devices.access(), out).has_value());
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(Settings::current(), defaults());
        EXPECT_TRUE(devices.enumerations.empty());
    }
}

TEST_F(CommandLine, BenchFileIsTheRestOfTheArgument)
{
    // A relative name is taken from the folder the program starts in.
    const auto here = std::filesystem::current_path();
    // A relative name is joined to the current directory. The bytes of a non-ASCII absolute name,
    // and option texts inside a name, pass through unchanged.
    EXPECT_EQ(parse({"--bench:sets/deep zoom.frac2"}).benchFile, here / "sets/deep zoom.frac2");
    EXPECT_EQ(parse({"--bench:/tmp/\xc3\xa9t\xc3\xa9.frac"}).benchFile, "/tmp/\xc3\xa9t\xc3\xa9.frac");
    EXPECT_EQ(parse({"--bench:/sets/run--cpu2.frac"}).benchFile, "/sets/run--cpu2.frac");
    // The value starts eight characters into the element, wherever the
    // option text was found.
    EXPECT_EQ(parse({"x--bench:abc.frac"}).benchFile, here / ":abc.frac");
    // An empty value gives an empty path rather than the current directory, yet benchmark mode is
    // still turned on.
    EXPECT_EQ(parse({"--bench:"}).benchFile, "");
    EXPECT_TRUE(benchmarkMode);
}

TEST_F(CommandLine, DeviceIndexIsCheckedAgainstTheListAsUnsigned)
{
    // exit is the expected end code, empty when parsing goes on; index is clDeviceIndex
    // afterwards, and it stays -1 whenever the option fails.
    struct DeviceCase {
        const char* arg;
        std::size_t count;
        bool library;
        std::optional<int> exit;
        std::int64_t index;
    };
    // Bare --device reads index 0. Negative indices fail because the index is checked as unsigned,
    // so -1 compares above any device count. With no devices, or with no library, even index 0
    // fails.
    const DeviceCase deviceCases[] = {
        {"--device1", 2, true, std::nullopt, 1},
        {"--device0", 2, true, std::nullopt, 0},
        {"--device", 1, true, std::nullopt, 0},
        {"--device", 0, true, 1, -1},
        {"--device2", 2, true, 1, -1},
        {"--device-1", 2, true, 1, -1},
        {"--device-2147483648", 2, true, 1, -1},
        {"--device0", 0, false, 1, -1},
    };
    for (const DeviceCase& c : deviceCases) {
        SCOPED_TRACE(std::string(c.arg) + " with " + std::to_string(c.count) + " devices");
        Settings{}.apply();
        devices = FakeDevices{c.library, c.count, {}};
        // --cpu2 follows the device option, so the output and cpuMode show whether parsing went on
        // past it; 2 is within the pinned maximum and prints CPU Threads: 2.
        const Parsed p = parse({c.arg, "--cpu2"});
        EXPECT_EQ(p.exit, c.exit);
        EXPECT_EQ(clDeviceIndex.load(), c.index);
        // The list is enumerated again, quietly, when the library loads.
        EXPECT_EQ(devices.enumerations, c.library ? std::vector<bool>{false} : std::vector<bool>{});
        if (c.exit) {
            EXPECT_EQ(p.out,
                      "Invalid device Id. Run this app with the --list option to see available devices\n");
            EXPECT_FALSE(cpuMode) << "options after the failing one are not applied";
        } else {
            EXPECT_EQ(p.out, "CPU Threads: 2\n");
        }
    }
}

TEST_F(CommandLine, ListPrintsTheDevicesAndEnds)
{
    devices.count = 1;
    // --LIST matches in any case, unlike --CPU4. It ends the parse with code 0 after one printing
    // enumeration, so the --help after it prints nothing.
    Parsed p = parse({"--LIST", "--help"});
    EXPECT_EQ(p.exit, 0);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(devices.enumerations, std::vector<bool>{true});

    // Without the library, --list still ends with 0 but enumerates nothing.
    devices = FakeDevices{false, 0, {}};
    p = parse({"--list"});
    EXPECT_EQ(p.exit, 0);
    EXPECT_TRUE(devices.enumerations.empty()) << "nothing is listed without the library";
}

// Compared byte for byte with what the parser prints, both here and from the real binary.
const char* const expectedHelp =
    "CL Zentrop V2.0\n"
    "\n"
    "--cpuN      forces CPU mode with N threads. N should ideally be set to the number of CPU cores\n"
    "--deviceN   forces app to run on OpenCL device N\n"
    "--list      lists available OpenCL devices\n"
    "--single    forces single precision (default for GPUs without double precision)\n"
    "--extended  forces 80-bit x87 precision (CPU only)\n"
    "--32bit\n"
    "--30bit\n"
    "--10bit     Enables 10 bits per channel (RGBA 10:10:10:2, instead of 8:8:8:8)\n"
    "            (where available, otherwise will fallback to 8:8:8:8\n"
    "--24bit\n"
    "--bench:filename runs a benchmark of the fractal set specified in filename\n"
    "--help      displays this information\n"
    "--nogl2     Force app to run in OpenGL 1.2 mode without shaders.\n"
    "--interop   Allows supported CL GPU devices to use memory sharing OpenGL 2.0 mode.\n"
    "--nointerop Disables support for CL GPU devices to use meory sharing OpenGL 2.0 mode.\n"
    "--async     (Default) the rendering thread runs independently of the compute queue\n"
    "            (slower compute/app menus more responsive)\n"
    "--sync      the rendering thread runs blocks until he compute queue finished.\n"
    "            (faster compute/app menus less responsive)\n";

TEST_F(CommandLine, HelpPrintsTheHelpTextAndEnds)
{
    // --cpu3 is applied and prints before --Help, which matches in any case and ends the parse, so
    // the --list and --8bit after it are never read.
    const Parsed p = parse({"--cpu3", "--Help", "--list", "--8bit"});
    EXPECT_EQ(p.exit, 0);
    EXPECT_EQ(p.out, std::string("CPU Threads: 3\n") + expectedHelp);
    EXPECT_TRUE(devices.enumerations.empty());
    EXPECT_TRUE(tenBitColour) << "options after --help are not applied";
    EXPECT_EQ(testsupport::lines(expectedHelp).size(), 21u);
}

TEST_F(CommandLine, ReadLeadingIntFollowsAtoi)
{
    // Leading spaces and a sign are accepted and reading stops at the first non-digit; a string
    // with no leading digits gives 0.
    EXPECT_EQ(readLeadingInt(""), 0);
    EXPECT_EQ(readLeadingInt("  12x"), 12);
    EXPECT_EQ(readLeadingInt("+7"), 7);
    EXPECT_EQ(readLeadingInt("-0"), 0);
    EXPECT_EQ(readLeadingInt("x5"), 0);
    // A value below the int range comes back as the int minimum. It is written as -2147483647 - 1
    // because the literal 2147483648 does not fit in an int.
    EXPECT_EQ(readLeadingInt("-99999999999"), -2147483647 - 1);
}

// The real program: the parser runs after the worker pool starts and ends
// the process itself, before any window exists.
TEST(CommandLineBinary, HelpListAndBadDeviceEndTheProcess)
{
    // Both display variables are removed so no window could open; the runs still return their
    // codes, which shows the parser ends the process first.
    const testsupport::ChildProcess::EnvChanges noDisplay{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    std::string out;
    EXPECT_EQ(testsupport::runToEnd({testsupport::zentropBinary(), "--help"}, &out, 60s, noDisplay), 0);
    // Other output may come before the banner, so the help text is compared from the banner on.
    const auto pos = out.find("CL Zentrop V2.0\n");
    ASSERT_NE(pos, std::string::npos) << out;
    EXPECT_EQ(out.substr(pos), expectedHelp);

    EXPECT_EQ(testsupport::runToEnd({testsupport::zentropBinary(), "--list"}, &out, 60s, noDisplay), 0);

    // 999 is beyond the device list, so the process ends with 1, prints the device message and
    // never tries to create a window.
    EXPECT_EQ(testsupport::runToEnd({testsupport::zentropBinary(), "--device999"}, &out, 60s, noDisplay),
              1);
    EXPECT_NE(out.find("Invalid device Id. Run this app with the --list option to see available devices\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Could not create window"), std::string::npos) << out;
}
