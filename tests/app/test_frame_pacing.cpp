// The frame loop's pace: a steady beat at the display's refresh rate, and a
// pass that ran late starts the beat again instead of causing a burst.
#include <gtest/gtest.h>

#include "app/frame_pacing.h"

namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, KeepsABeatOfOneRefreshAndRestartsItAfterALatePass)
{
    EXPECT_EQ(FramePacer(0).period(), FramePacer(60).period()) << "unknown rate: 60 a second";
    EXPECT_EQ(FramePacer(-5).period(), FramePacer(60).period());
    EXPECT_EQ(FramePacer(100).period(), std::chrono::duration_cast<Clock::duration>(10ms));

    FramePacer pacer(100);
    const Clock::time_point t0 = Clock::now();
    // Pass start (ms after t0) -> when the next pass is due.
    const std::pair<int, int> passes[] = {
        {0, 10},    // the first pass sets the beat
        {10, 20},   // on time
        {13, 30},   // a pass that started late within its period keeps the beat
        {30, 40},
        {55, 65},   // more than a period behind: the beat starts again
        {65, 75},
    };
    for (const auto& [start, due] : passes) {
        SCOPED_TRACE(start);
        EXPECT_EQ(pacer.nextPass(t0 + std::chrono::milliseconds(start)),
                  t0 + std::chrono::milliseconds(due));
    }
}

}  // namespace
