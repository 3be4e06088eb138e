// What the option --bench: forces, and how a benchmark it asked for is
// called off: the command line is read once more without its --bench:
// elements, so the program can run as if started without them.
#pragma once

#include <cstdint>

// The settings the command line writes, taken and put back as a whole.
struct CommandLineSettings {
    bool cpuMode, useDouble, useExtended, tenBitColour, useGL2, interopAllowed, syncMode,
        benchmarkMode, animating;
    int cpuThreadCount, stepDirection;
    std::int64_t clDeviceIndex;

    static CommandLineSettings current();
    void restore() const;
};

// What --bench: forces, as the rest of the command line leaves it.
struct SettingsWithoutBenchmark {
    bool interopAllowed = true;
    bool syncMode = false;
};

// Reads argv once more from `before` (the settings ahead of the real
// parse), leaving out every element that the parser takes as --bench:,
// quietly and on the device list as it stands; the settings the real parse
// left are then put back.
SettingsWithoutBenchmark parseWithoutBenchmark(int argc, char** argv,
                                               const CommandLineSettings& before);

// A --bench: set that did not load: no benchmark, what the option forced
// back to `plain`, and every menu tick showing that.
void callOffBenchmarkOption(const SettingsWithoutBenchmark& plain);
