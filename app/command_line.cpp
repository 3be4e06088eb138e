#include "app/command_line.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "app/state.h"
#include "platform/fatal_exit.h"
#include "platform/text.h"

namespace {

// The fixed help text, word for word, slips ("meory", "he compute queue")
// included: scripts compare it.
const char* const helpLines[] = {
    "",
    "--cpuN      forces CPU mode with N threads. N should ideally be set to the number of CPU cores",
    "--deviceN   forces app to run on OpenCL device N",
    "--list      lists available OpenCL devices",
    "--single    forces single precision (default for GPUs without double precision)",
    "--extended  forces 80-bit x87 precision (CPU only)",
    "--32bit",
    "--30bit",
    "--10bit     Enables 10 bits per channel (RGBA 10:10:10:2, instead of 8:8:8:8)",
    "            (where available, otherwise will fallback to 8:8:8:8",
    "--24bit",
    "--bench:filename runs a benchmark of the fractal set specified in filename",
    "--help      displays this information",
    "--nogl2     Force app to run in OpenGL 1.2 mode without shaders.",
    "--interop   Allows supported CL GPU devices to use memory sharing OpenGL 2.0 mode.",
    "--nointerop Disables support for CL GPU devices to use meory sharing OpenGL 2.0 mode.",
    "--async     (Default) the rendering thread runs independently of the compute queue",
    "            (slower compute/app menus more responsive)",
    "--sync      the rendering thread runs blocks until he compute queue finished.",
    "            (faster compute/app menus less responsive)",
};

void printHelp(std::ostream& out)
{
    out << "CL Zentrop V" << versionString << std::endl;
    for (const char* line : helpLines)
        out << line << std::endl;
}

bool contains(const char* arg, const char* option)
{
    return std::strstr(arg, option) != nullptr;
}

bool startsWith(const char* arg, const char* option)
{
    return std::strncmp(arg, option, std::strlen(option)) == 0;
}

// The value of an option is read from the element's start plus the
// option's length, wherever the option text was found.
const char* valueAfter(const char* arg, const char* option)
{
    return arg + std::strlen(option);
}

// --cpuN: CPU mode with N workers; no N (or one below 1) means one per
// hardware thread.
void applyCpuCount(const char* arg, std::ostream& out)
{
    cpuMode = true;
    int count = readLeadingInt(valueAfter(arg, "--cpu"));
    if (count < 1)
        count = maxCPUThreads;
    // The pool has one worker per hardware thread (at least one): a
    // larger count would be printed but never used.
    count = std::clamp(count, 1, std::max(maxCPUThreads, 1));
    cpuThreadCount = count;
    out << "CPU Threads: " << count << std::endl;
}

// --deviceN: the OpenCL device at index N of a freshly read list. Returns
// exit code 1 when there is no such device.
std::optional<int> applyDeviceIndex(const char* arg, const CommandLineDevices& devices,
                                    std::ostream& out)
{
    if (devices.libraryLoads())
        devices.enumerate(false);
    const std::int64_t index = readLeadingInt(valueAfter(arg, "--device"));
    // Unsigned comparison: every negative index is out of range too.
    if (static_cast<std::uint64_t>(index) >= devices.deviceCount()) {
        out << "Invalid device Id. Run this app with the --list option to see available devices"
            << std::endl;
        return 1;
    }
    clDeviceIndex = index;
    return std::nullopt;
}

// --bench:filename: a synchronous benchmark pass through the set in the file.
void applyBenchmarkFile(const char* arg, std::filesystem::path* benchFile)
{
    benchmarkMode = true;
    animating = true;
    stepDirection = 1;
    interopAllowed = true;
    syncMode = true;
    // File names are taken as the bytes given: every name the system
    // accepts is a usable path, so the conversion cannot fail. A relative
    // name is fixed now, against the folder the program was started in:
    // start-up later moves to the executable's folder.
    *benchFile = platform::utf8ToPath(valueAfter(arg, "--bench:"));
    std::error_code ec;
    if (!benchFile->empty() && benchFile->is_relative()) {
        std::filesystem::path absolute = std::filesystem::absolute(*benchFile, ec);
        if (!ec)
            *benchFile = std::move(absolute);
    }
}

// --single, --double, --extended. False when `arg` is none of them.
bool applyPrecisionSwitch(const char* arg, bool* precisionForced)
{
    if (contains(arg, "--single"))
        useDouble = false;
    else if (contains(arg, "--double"))
        useDouble = true;
    else if (contains(arg, "--extended"))
        useExtended = true;
    else
        return false;
    *precisionForced = true;
    return true;
}

// The colour depth switches. False when `arg` is none of them.
bool applyColourDepthSwitch(const char* arg, std::ostream& out)
{
    if (contains(arg, "--10bit") || contains(arg, "--30bit") || contains(arg, "--32bit")) {
        tenBitColour = true;
        out << "32 bit colour" << std::endl;
    } else if (contains(arg, "--8bit") || contains(arg, "--24bit")) {
        tenBitColour = false;
        out << "24 bit colour" << std::endl;
    } else {
        return false;
    }
    return true;
}

// Shaders, sharing and synchronous mode; anything else is ignored.
void applyDisplaySwitch(const char* arg, std::ostream& out)
{
    if (contains(arg, "--nogl2")) {
        useGL2 = false;
    } else if (contains(arg, "--gl2")) {
        useGL2 = true;
    } else if (contains(arg, "--interop")) {
        interopAllowed = true;
        out << "Got interop enabling command line switch" << std::endl;
    } else if (contains(arg, "--nointerop")) {
        interopAllowed = false;
    } else if (contains(arg, "--async")) {
        syncMode = false;
    } else if (contains(arg, "--sync")) {
        syncMode = true;
    }
}

// One element of the command line; the first option found in it wins, in
// this order. An element that begins with the benchmark option is that
// option whatever its file name holds: a set stored as "run--cpu2.frac"
// must not turn the benchmark into a thread count. Returns the exit code
// when the option ends the process.
std::optional<int> applyOption(const char* arg, bool* precisionForced,
                               std::filesystem::path* benchFile,
                               const CommandLineDevices& devices, std::ostream& out)
{
    if (startsWith(arg, "--bench:")) {
        applyBenchmarkFile(arg, benchFile);
    } else if (contains(arg, "--cpu")) {
        applyCpuCount(arg, out);
    } else if (contains(arg, "--device")) {
        return applyDeviceIndex(arg, devices, out);
    } else if (strcasecmp(arg, "--list") == 0) {
        if (devices.libraryLoads())
            devices.enumerate(true);
        return 0;
    } else if (strcasecmp(arg, "--help") == 0) {
        printHelp(out);
        return 0;
    } else if (contains(arg, "--bench:")) {
        applyBenchmarkFile(arg, benchFile);
    } else if (!applyPrecisionSwitch(arg, precisionForced) &&
               !applyColourDepthSwitch(arg, out)) {
        applyDisplaySwitch(arg, out);
    }
    return std::nullopt;
}

}  // namespace

int readLeadingInt(const char* text)
{
    // strtol saturates at the long range; the clamp narrows that to int.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::optional<int> parseArguments(int argc, char** argv, bool* precisionForced,
                                  std::filesystem::path* benchFile,
                                  const CommandLineDevices& devices, std::ostream& out)
{
    // Element 0 is the program's own path, never an option: a folder named
    // like one must not change the settings.
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        if (auto code = applyOption(argv[i], precisionForced, benchFile, devices, out))
            return code;
    }
    return std::nullopt;
}

void parseCommandLine(int argc, char** argv, bool* precisionForced,
                      std::filesystem::path* benchFile)
{
    if (auto code = parseArguments(argc, argv, precisionForced, benchFile, programDevices(), std::cout))
        platform::fatalExit(*code);
}
