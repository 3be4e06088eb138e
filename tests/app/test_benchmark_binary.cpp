// The benchmark total of the real program: after the start-up frames, each
// record of the set is computed and timed exactly once, so the report equals
// the sum of the frame times printed just before it, for a set of one record
// too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "support/child_process.h"
#include "support/fractal_set_file.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::mandelbrotRecord;
using testsupport::writeSetFile;

namespace {

double secondsIn(const std::string& line, const std::string& prefix)
{
    return std::stod(line.substr(prefix.size(), line.size() - prefix.size() - 2));
}

}  // namespace

TEST(BenchmarkBinary, TheTotalIsOneFrameOfEveryRecord)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    const std::vector<std::vector<FractalRecord>> sets = {
        {mandelbrotRecord("One", 1, 64), mandelbrotRecord("Two", 2, 128),
         mandelbrotRecord("Three", 3, 256)},
        {mandelbrotRecord("Alone", 1, 256)}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.size());
        // The one-record set's name holds another option's text: the
        // argument still is the benchmark's.
        const auto file = std::filesystem::temp_directory_path() /
                          ("zentrop-total-" + std::to_string(getpid()) +
                           (set.size() == 1 ? "--cpu2.frac2" : ".frac2"));
        writeSetFile(file, set);
        ChildProcess p({testsupport::zentropBinary(), "--bench:" + file.string()});
        const bool reported = p.waitForOutput("Total rendering time ", 120s);
        testsupport::closeWindowOf(p);
        p.waitExit(60s);
        std::filesystem::remove(file);
        ASSERT_TRUE(reported) << p.out();

        const auto lines = testsupport::lines(p.out());
        std::size_t total = 0;
        while (lines[total].rfind("Total rendering time ", 0) != 0)
            ++total;
        std::vector<double> frames;
        for (std::size_t i = 0; i < total; ++i)
            if (lines[i].rfind("Frame time ", 0) == 0)
                frames.push_back(secondsIn(lines[i], "Frame time "));
        ASSERT_GE(frames.size(), set.size()) << p.out();
        double lastFrames = 0;
        for (std::size_t i = 0; i < set.size(); ++i)
            lastFrames += frames[frames.size() - 1 - i];
        const double reportedTotal = secondsIn(lines[total], "Total rendering time ");
        // Both sides are printed to six significant digits.
        EXPECT_NEAR(reportedTotal, lastFrames, 1e-5 * lastFrames + 2e-6) << p.out();
        // The record of the last frame was shown before the report.
        bool lastShown = false;
        for (std::size_t i = 0; i < total; ++i)
            lastShown = lastShown || lines[i].rfind(set.back().name + " Z-range:", 0) == 0;
        EXPECT_TRUE(lastShown);
    }
}
