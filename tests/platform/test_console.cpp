// The console shared by every thread: whole lines, and a closed pipe that
// only loses lines. Each case runs in a child process, since it changes the
// process's standard streams and its handling of broken pipes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "support/child_process.h"

namespace {

// `zentrop | head -1` once head has ended: nobody reads the pipe any more.
TEST(Console, WritingToAClosedPipeLosesTheLinesNotTheProcess)
{
    const int code = testsupport::inChild([] {
        platform::installConsole();
        int fds[2];
        if (pipe(fds) != 0)
            return 10;
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        platform::consoleLine("Frame time 0.1 s");
        std::cout << "Saved fractal " << 0 << std::endl;
        platform::consoleErrorLine("Error: lost");
        std::cerr << "Error: " << "lost" << std::endl;
        std::printf("through stdio\n");
        std::fflush(stdout);
        // Still able to write, and to say so where someone listens.
        return std::cout.good() && std::cerr.good() ? 0 : 11;
    });
    EXPECT_EQ(code, 0) << "a negative code is the signal that ended the process";
}

// Threads writing lines in pieces, through the stream and through the
// writer, at the same time: every line arrives whole.
TEST(Console, LinesOfManyThreadsNeverMix)
{
    const std::string file = testing::TempDir() + "zentrop-console-" + std::to_string(getpid());
    constexpr int threads = 8, linesEach = 300;
    const int code = testsupport::inChild([&] {
        platform::installConsole();
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0)
            return 10;
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([t] {
                for (int i = 0; i < linesEach; ++i) {
                    if (i % 2)
                        std::cout << "Frame time " << t << "." << i << " s" << std::endl;
                    else
                        platform::consoleLine("Frame time " + std::to_string(t) + "." +
                                              std::to_string(i) + " s");
                }
            });
        for (std::thread& w : writers)
            w.join();
        return 0;
    });
    ASSERT_EQ(code, 0);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::remove(file.c_str());
    const std::vector<std::string> got = testsupport::lines(text);
    EXPECT_EQ(got.size(), std::size_t(threads * linesEach));
    const std::regex whole("Frame time [0-9]+\\.[0-9]+ s");
    for (const std::string& line : got)
        ASSERT_TRUE(std::regex_match(line, whole)) << "mixed line: " << line;
}

}  // namespace
