// The benchmark of --bench: with the real program under X: the set file is
// loaded at start-up, stepped through once and the total reported; the
// program then stays open until its window is closed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "support/child_process.h"
#include "support/fractal_set_file.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;

namespace {

// A quick whole-set view: `xMax` tells the records apart.
FractalRecord quickRecord(const std::string& name, int id, long double xMax)
{
    FractalRecord r = testsupport::mandelbrotRecord(name, id, 16);
    r.xMax = xMax;
    return r;
}

// Index of the first line that starts with `prefix`, or -1.
long findLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            return static_cast<long>(i);
    return -1;
}

}  // namespace

TEST(BenchmarkFromFile, RunsTheSetOnceAndReportsTheTotal)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    const auto file = std::filesystem::temp_directory_path() /
                      ("zentrop-bench-" + std::to_string(getpid()) + ".frac2");
    testsupport::writeSetFile(
        file, {quickRecord("Bench A", 1, 2), quickRecord("Bench B", 2, 1), quickRecord("Bench C", 3, 0.5)});

    ChildProcess p({testsupport::zentropBinary(), "--cpu2", "--bench:" + file.string()});
    const bool reported = p.waitForOutput("Total rendering time ", 120s);
    testsupport::closeWindowOf(p);
    const auto code = p.waitExit(60s);
    std::filesystem::remove(file);
    ASSERT_TRUE(reported) << p.out();
    ASSERT_TRUE(code.has_value()) << "did not end after the close request:\n" << p.out();
    EXPECT_EQ(*code, 0) << p.out() << p.err();

    const auto lines = testsupport::lines(p.out());
    const long loaded = findLine(lines, "Loaded  3 fractals.");
    const long total = findLine(lines, "Total rendering time ");
    ASSERT_GE(loaded, 0) << p.out();
    EXPECT_EQ(findLine(lines, "Loaded v2 fractal"), loaded - 4) << "three records, then record 0 applied";
    EXPECT_LT(loaded, total);
    // Every record of the set is shown before the report.
    for (const char* name : {"Bench A Z-range:", "Bench B Z-range:", "Bench C Z-range:"}) {
        const long at = findLine(lines, name);
        EXPECT_GE(at, 0) << name;
        EXPECT_LT(at, total) << name;
    }
    EXPECT_EQ(lines[static_cast<std::size_t>(total)].substr(lines[static_cast<std::size_t>(total)].size() - 2), " s");
    EXPECT_EQ(findLine(lines, "Benchmark cancelled"), -1);
}

TEST(BenchmarkFromFile, AFileThatDoesNotLoadCallsTheBenchmarkOff)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    ChildProcess p({testsupport::zentropBinary(), "--cpu2", "--bench:/nonexistent/zentrop-set.frac"});
    const bool started = p.waitForOutput("OpenGL 2.0 is ", 60s);
    // Give the frame loop a moment: no benchmark may report.
    std::this_thread::sleep_for(1s);
    testsupport::closeWindowOf(p);
    const auto code = p.waitExit(60s);
    ASSERT_TRUE(started) << p.out();
    ASSERT_TRUE(code.has_value()) << p.out();
    EXPECT_EQ(*code, 0) << p.out() << p.err();
    const auto lines = testsupport::lines(p.out());
    const long failed = findLine(lines, "Could not read from disk");
    ASSERT_GE(failed, 0) << p.out();
    ASSERT_LT(static_cast<std::size_t>(failed) + 2, lines.size()) << p.out();
    EXPECT_EQ(lines[static_cast<std::size_t>(failed) + 1],
              "/nonexistent/zentrop-set.frac: No such file or directory. The fractal list is unchanged.");
    EXPECT_EQ(lines[static_cast<std::size_t>(failed) + 2], "Benchmark cancelled: no fractal set to run");
    EXPECT_GE(findLine(lines, "Mandelbrot Z-range:"), failed) << "the catalogue's first record instead";
    EXPECT_EQ(findLine(lines, "Total rendering time "), -1);
}
