// A --bench: whose set does not load: the program then runs, and its menus
// look, exactly as when started without --bench:.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/benchmark_option.h"
#include "app/command_line.h"
#include "menu_test_fixture.h"

namespace {

// What a menu shows: its ticks and its items' availability.
struct MenuLook {
    std::map<int, bool> ticks, enabled;
    bool operator==(const MenuLook&) const = default;
};

MenuLook lookOf(const GlutMenu::CGlutMenu* menu)
{
    return {{menu->ticks.begin(), menu->ticks.end()}, {menu->enabled.begin(), menu->enabled.end()}};
}

struct Started {
    MenuLook devices, file;
    bool interopAllowed, interopInUse, syncMode, animating;
};

class BenchmarkOption : public menutest::MenuTest {
protected:
    // Starts on a device that shares, as start-up does: the command line,
    // then the menus, then (with --bench:) the set that fails to load.
    static Started start(std::vector<std::string> args)
    {
        menutest::resetProgramState();
        cpuMode = false;
        clDeviceIndex = 0;
        std::vector<char*> argv{const_cast<char*>("zentrop")};
        for (std::string& arg : args)
            argv.push_back(arg.data());
        const CommandLineDevices devices{[] { return true; }, [](bool) {},
                                         [] { return std::size_t{1}; }};
        bool precisionForced = false;
        std::filesystem::path benchFile;
        const CommandLineSettings before = CommandLineSettings::current();
        std::ostringstream quiet;
        parseArguments(static_cast<int>(argv.size()), argv.data(), &precisionForced, &benchFile,
                       devices, quiet);
        const bool bench = benchmarkMode;
        const SettingsWithoutBenchmark plain =
            bench ? parseWithoutBenchmark(static_cast<int>(argv.size()), argv.data(), before)
                  : SettingsWithoutBenchmark{};
        build({{"Gfx:OpenCL 1.2", false, true}});
        if (bench)
            callOffBenchmarkOption(plain);
        return {lookOf(devicesMenu()), lookOf(fileMenu()), interopAllowed, interopInUse,
                syncMode, animating};
    }
};

TEST_F(BenchmarkOption, AFailedBenchStartsAsWithoutIt)
{
    const std::vector<std::vector<std::string>> plainStarts = {
        {},
        {"--nointerop"},
        {"--sync"},
        {"--nointerop", "--async", "--cpu2"},
    };
    for (const auto& plainArgs : plainStarts) {
        const Started plain = start(plainArgs);
        // --bench: before, after and between the other options.
        for (std::size_t at = 0; at <= plainArgs.size(); ++at) {
            std::vector<std::string> args = plainArgs;
            args.insert(args.begin() + static_cast<long>(at), "--bench:/nonexistent/set.frac");
            SCOPED_TRACE(::testing::PrintToString(args));
            const Started failed = start(args);
            EXPECT_TRUE(failed.devices == plain.devices);
            EXPECT_TRUE(failed.file == plain.file);
            EXPECT_EQ(failed.interopAllowed, plain.interopAllowed);
            EXPECT_EQ(failed.interopInUse, plain.interopInUse);
            EXPECT_EQ(failed.syncMode, plain.syncMode);
            EXPECT_FALSE(failed.animating);
            EXPECT_FALSE(benchmarkMode);
        }
    }
}

}  // namespace
