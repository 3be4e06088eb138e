// Palette levels on a window of 10 bits per channel. A private X server of
// depth 30 gets a child run of this test program, which draws every VGA
// palette entry through each display path and reads the window back at its
// own depth: the GLSL paths must show each level at the window's full
// depth, as the emulation's 16-bit texture does, not rounded to 8 bits.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

#include "app/state.h"
#include "display/display_paths.h"
#include "display/gl_extensions.h"
#include "display/palette.h"
#include "display/texture_state.h"
#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* childVariable = "ZENTROP_TEN_BIT_CHILD";

std::string selfPath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

TEST(TenBitPalette, EveryEntryReachesATenBitWindowAtItsNearestLevel)
{
    if (std::getenv(childVariable))
        GTEST_SKIP() << "this is the child run";
    // A private server; it picks a free display number and writes it out.
    testsupport::ChildProcess server(
        {"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x30", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForOutput("\n", 20s)) << server.err();
    std::string display = ":";
    display += server.out().substr(0, server.out().find('\n'));

    testsupport::ChildProcess child(
        {selfPath(), "--gtest_color=no", "--gtest_filter=TenBitPaletteChild.*"},
        {{"DISPLAY", display}, {childVariable, "1"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}});
    const auto code = child.waitExit(180s);
    ASSERT_TRUE(code.has_value()) << "the child run did not end";
    EXPECT_EQ(*code, 0) << child.out() << child.err();
    EXPECT_NE(child.out().find("[  PASSED  ] 1 test."), std::string::npos) << child.out();
    EXPECT_EQ(child.out().find("SKIPPED"), std::string::npos) << child.out();
}

// 32 x 32 pixels: one per palette entry, one window pixel per image pixel.
constexpr std::size_t side = 32;

TEST(TenBitPaletteChild, DrawsEveryEntryAtTenBits)
{
    if (!std::getenv(childVariable))
        GTEST_SKIP() << "runs only inside TenBitPalette's private depth-30 server";
    ASSERT_TRUE(glfwInit());
    glfwWindowHint(GLFW_RED_BITS, 10);
    glfwWindowHint(GLFW_GREEN_BITS, 10);
    glfwWindowHint(GLFW_BLUE_BITS, 10);
    glfwWindowHint(GLFW_ALPHA_BITS, 2);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(int(side), int(side), "ten-bit", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwMakeContextCurrent(window);
    GLint bits[3] = {};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    ASSERT_EQ(bits[0], 10);
    ASSERT_EQ(bits[1], 10);
    ASSERT_EQ(bits[2], 10);
    ASSERT_TRUE(shaderExtensionsSupported());
    zgl::loadShaderEntryPoints();

    // Counts 0..1023, in the image and in the red channel of shared texture 0.
    std::vector<std::uint16_t> image(side * side);
    TextureState::HostImages hosts;
    hosts.push_back(makeHostImage(8 * side * side));
    hosts.push_back(makeHostImage(8 * side * side));
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint16_t>(i);
        hosts[0][4 * i] = image[i];
    }
    TextureState textures(side, side, &hosts);
    textures.shadersAvailable = true;
    testing::internal::CaptureStdout();
    textures.initialiseTextures();
    initPalette(0);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(textures.shadersAvailable);
    uploadPalette(textures, vgaPaletteTable, true);

    auto drawAndRead = [&](const std::function<void()>& draw) {
        glViewport(0, 0, GLsizei(side), GLsizei(side));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        setImageView(side, side);
        draw();
        glFinish();
        std::vector<GLuint> pixels(side * side);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, GLsizei(side), GLsizei(side), GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV,
                     pixels.data());
        return pixels;
    };

    // The emulation's 16-bit RGBA texture is the reference: it shows what
    // the window makes of each full-depth level (Mesa's software renderer
    // converts to 10 bits by scaling with 1024, so a level may land up to
    // one step above its exact value, never further).
    std::vector<std::uint16_t> staging(4 * side * side);
    emulatePalette(image.data(), vgaPaletteTable, staging.data(), side * side);
    const std::vector<GLuint> reference = drawAndRead([&] {
        uploadPaletteEmulation(textures, staging.data());
        drawPaletteEmulation(textures);
    });

    const std::pair<const char*, std::function<void()>> paths[] = {
        {"palette emulation", [&] { drawPaletteEmulation(textures); }},
        {"GLSL 1.10 image texture",
         [&] {
             uploadImageTexture(textures, image.data());
             drawImageTexture(textures);
         }},
        {"GLSL 1.30 shared texture", [&] { drawSharedTexture(textures, 0); }},
    };
    for (const auto& [name, draw] : paths) {
        SCOPED_TRACE(name);
        const std::vector<GLuint> pixels = drawAndRead(draw);
        int wrong = 0;
        std::ostringstream first;
        for (std::size_t row = 0; row < side; ++row) {
            for (std::size_t x = 0; x < side; ++x) {
                // Image row 0 is at the top of the window.
                const std::size_t entry = (side - 1 - row) * side + x;
                const GLuint p = pixels[row * side + x];
                const GLuint r = reference[row * side + x];
                for (int c = 0; c < 3; ++c) {
                    const double exact = vgaPaletteTable[3 * entry + c] * 1023.0 / 65535.0;
                    const int got = int((p >> (10 * c)) & 1023);
                    const int want = int((r >> (10 * c)) & 1023);
                    if (got == want && std::abs(got - exact) < 1.0)
                        continue;
                    if (wrong++ < 5)
                        first << " entry " << entry << " channel " << c << ": " << got
                              << " (emulation " << want << ", exact " << exact << ");";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << first.str();
    }
    textures.releaseTextures();
    glfwDestroyWindow(window);
}

}  // namespace
