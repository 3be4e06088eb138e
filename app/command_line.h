// The command line: options turn into program-wide settings before any
// window exists. `--list`, `--help` and an invalid `--deviceN` end the
// process: parseArguments returns their exit code and parseCommandLine
// exits with it.
#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

// How the parser reaches the OpenCL device list: whether the library loads,
// rebuilding the list (printing it when asked) and its length.
struct CommandLineDevices {
    std::function<bool()> libraryLoads;
    std::function<void(bool print)> enumerate;
    std::function<std::size_t()> deviceCount;
};

// The program's OpenCL device list (app/command_line_devices.cpp).
CommandLineDevices programDevices();

// Applies the options of argv[1..argc) in order to the settings, writing
// the console lines to `out`. `precisionForced` is set by --single, --double
// and --extended; `benchFile` receives the file of --bench:. Returns the exit
// code when an option ends the process, nullopt otherwise.
std::optional<int> parseArguments(int argc, char** argv, bool* precisionForced,
                                  std::filesystem::path* benchFile,
                                  const CommandLineDevices& devices, std::ostream& out);

// As above on the program's devices and standard output; ends the process
// with the exit code when an option asks for it.
void parseCommandLine(int argc, char** argv, bool* precisionForced,
                      std::filesystem::path* benchFile);

// The number at the start of `text` as atoi reads it (leading blanks, a
// sign, decimal digits; 0 when there are none), saturated to the int range.
int readLeadingInt(const char* text);
