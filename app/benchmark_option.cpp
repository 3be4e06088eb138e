/*
 * Saves and restores every global that the command line writes, so the command line can be parsed
 * again without its --bench: elements. CommandLineSettings::current copies those globals into one
 * struct, and restore writes them back. parseWithoutBenchmark starts each parse from `before` and
 * puts the real parse's settings back when it ends. callOffBenchmarkOption then uses the two
 * values that parse produced.
 */
#include "app/benchmark_option.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include "app/command_line.h"
#include "app/menu_ticks.h"
#include "app/state.h"

CommandLineSettings CommandLineSettings::current()
{
    // The values are listed in the struct's member order, because this is aggregate
    // initialisation.
    return {::cpuMode,        ::useDouble,      ::useExtended,   ::tenBitColour,
            ::useGL2,         ::interopAllowed, ::syncMode,      ::benchmarkMode,
            ::animating,      ::cpuThreadCount, ::stepDirection, ::clDeviceIndex};
}

void CommandLineSettings::restore() const
{
    ::cpuMode = cpuMode;
    ::useDouble = useDouble;
    ::useExtended = useExtended;
    ::tenBitColour = tenBitColour;
    ::useGL2 = useGL2;
    ::interopAllowed = interopAllowed;
    ::syncMode = syncMode;
    ::benchmarkMode = benchmarkMode;
    ::animating = animating;
    ::cpuThreadCount = cpuThreadCount;
    ::stepDirection = stepDirection;
    ::clDeviceIndex = clDeviceIndex;
}

SettingsWithoutBenchmark parseWithoutBenchmark(int argc, char** argv,
                                               const CommandLineSettings& before)
{
    const CommandLineSettings parsed = CommandLineSettings::current();
    CommandLineDevices devices = programDevices();
    // Turning enumeration into a no-op keeps the device list as it stands; --list then prints
    // nothing.
    devices.enumerate = [](bool) {};
    // The repeated parse writes its console lines here, and they are thrown away.
    std::ostringstream quiet;
    bool precisionForced = false;
    std::filesystem::path benchFile;

    // An element is a --bench: element when, parsed alone, it starts a
    // benchmark: the parser's own reading, whatever else the text holds.
    std::vector<char*> kept{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        // Each element is parsed alone from `before`, so a benchmarkMode left on by an earlier
        // element cannot mark this one. For {"prog", "--cpu2", "--bench:a.frac"}, only "--cpu2" is
        // kept.
        before.restore();
        char* single[] = {argv[0], argv[i]};
        // The exit code is ignored, so --help or an invalid --deviceN does not end the process
        // here.
        parseArguments(2, single, &precisionForced, &benchFile, devices, quiet);
        if (!benchmarkMode)
            kept.push_back(argv[i]);
    }
    before.restore();
    // The kept elements are parsed in order, so "--sync --async" still leaves syncMode false.
    parseArguments(static_cast<int>(kept.size()), kept.data(), &precisionForced, &benchFile,
                   devices, quiet);
    const SettingsWithoutBenchmark plain{interopAllowed, syncMode};
    parsed.restore();
    return plain;
}

void callOffBenchmarkOption(const SettingsWithoutBenchmark& plain)
{
    // Benchmark mode, animation and the step direction are switched off. Sharing and sync go back
    // to the values the rest of the command line gave them.
    benchmarkMode = false;
    animating = false;
    stepDirection = 0;
    syncMode = plain.syncMode;
    interopAllowed = plain.interopAllowed;
    showSettingsInMenus();
}
