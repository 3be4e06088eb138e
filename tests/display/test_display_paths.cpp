// The three display paths in a real window: every count shows its own
// palette entry whatever the current colour, texture state is left as
// found, and a shader program that cannot be built falls back to the
// palette emulation.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "app/state.h"
#include "display/display_paths.h"
#include "display/gl_extensions.h"
#include "display/shaders.h"
#include "display/texture_state.h"
#include "support/gl_test_window.h"
#include "support/window_tests.h"

namespace {

// 256 x 256 pixels hold every 16-bit count once, and with a window of the
// same size each image pixel lands on exactly one window pixel.
constexpr std::size_t side = 256;
// 65536 pixels, so the counts 0 to 65535 each appear exactly once in the image.
constexpr std::size_t pixels = side * side;

// Entry n gets a colour no other entry has, exact in 8 bits per channel.
struct Rgb8 {
    unsigned char r, g, b;
    bool operator==(const Rgb8&) const = default;
};
// For n below 1024, red is n's low eight bits and green is 85 times its top two bits, so red and
// green alone tell every entry apart. For example, n = 300 gives (44, 85, 92).
Rgb8 entryColour(unsigned n)
{
    return {static_cast<unsigned char>(n & 255), static_cast<unsigned char>((n >> 8) * 85),
            static_cast<unsigned char>((n * 37) & 255)};
}

// SetUp fills a 1024-entry palette and a counting image, then creates a TextureState over the host
// images. Each test builds the GL objects through initialise, draws, and reads the window back.
class DisplayPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!window.ok())
            ZENTROP_WINDOW_TEST_CANNOT_RUN("no window");
        shaders = shaderExtensionsSupported();
        if (shaders)
            zgl::loadShaderEntryPoints();
        // Each 8-bit channel is stored as c * 257, so 255 becomes 65535 and an exact 16-bit to
        // 8-bit conversion gives back c. That is what lets the readback compare bytes for
        // equality.
        for (unsigned n = 0; n < 1024; ++n) {
            const Rgb8 c = entryColour(n);
            palette[3 * n] = std::uint16_t(c.r * 257);
            palette[3 * n + 1] = std::uint16_t(c.g * 257);
            palette[3 * n + 2] = std::uint16_t(c.b * 257);
        }
        // Pixel i holds count i, so image row r holds counts 256r to 256r + 255.
        for (std::size_t i = 0; i < pixels; ++i)
            image[i] = static_cast<std::uint16_t>(i);
        // Shared texture 0 carries the counts in its red channel, as the
        // OpenCL kernel writes them.
        hosts.resize(2);
        for (auto& host : hosts)
            host = makeHostImage(8 * pixels);
        // Each host pixel takes four 16-bit values; only the first, the red one, gets the count,
        // matching what the image kernel writes.
        for (std::size_t i = 0; i < pixels; ++i)
            hosts[0][4 * i] = image[i];
        // The TextureState keeps a pointer to hosts. hosts is declared before textures, so it is
        // destroyed after it.
        textures = std::make_unique<TextureState>(side, side, &hosts);
        textures->shadersAvailable = shaders;
    }
    void TearDown() override
    {
        // textures is null when SetUp stopped before creating it.
        if (textures)
            textures->releaseTextures();
    }

    // The captured output goes to initLog so tests can check the set-up messages, or check that
    // there are none.
    void initialise(const ShaderSources& sources = programShaderSources())
    {
        testing::internal::CaptureStdout();
        textures->initialiseTextures(sources);
        initLog = testing::internal::GetCapturedStdout();
    }

    void beginFrame()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        setImageView(side, side);
    }

    // Counts the window pixels that do not show their count's palette entry.
    ::testing::AssertionResult everyCountShowsItsEntry()
    {
        std::vector<unsigned char> rgb(3 * pixels);
        // Packs the rows tightly so that pixel (x, row) starts at byte 3 * (row * side + x), as
        // the loop below indexes it.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, side, side, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int wrong = 0;
        std::ostringstream first;
        for (std::size_t row = 0; row < side; ++row) {
            for (std::size_t x = 0; x < side; ++x) {
                // Image row 0 is at the top of the window.
                const unsigned count = image[(side - 1 - row) * side + x];
                const unsigned char* p = &rgb[3 * (row * side + x)];
                const Rgb8 got{p[0], p[1], p[2]};
                // Counts wrap over the 1024 palette entries. For example, count 1500 must show
                // entry 476.
                if (got == entryColour(count % 1024))
                    continue;
                // Only the first five mismatches are described, to keep the failure message short.
                if (wrong++ < 5)
                    first << " count " << count << " shows (" << int(got.r) << "," << int(got.g)
                          << "," << int(got.b) << ");";
            }
        }
        if (wrong == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " of 65536 counts wrong:" << first.str();
    }

    // Nothing enabled on units 0 and 1, unit 0 active, no program in use.
    ::testing::AssertionResult textureStateAsFound()
    {
        std::ostringstream bad;
        // Unit 1 is checked only when shaders are present, because selecting it needs
        // glActiveTexture from the loaded shader entry points.
        const int units = shaders ? 2 : 1;
        for (int unit = units - 1; unit >= 0; --unit) {
            if (shaders)
                zgl::glActiveTexture(GL_TEXTURE0 + unit);
            if (glIsEnabled(GL_TEXTURE_1D))
                bad << " 1D enabled on unit " << unit << ";";
            if (glIsEnabled(GL_TEXTURE_2D))
                bad << " 2D enabled on unit " << unit << ";";
        }
        if (shaders) {
            GLint active = 0, program = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            if (active != GL_TEXTURE0)
                bad << " active unit is not 0;";
            if (program != 0)
                bad << " program " << program << " in use;";
        }
        if (bad.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << bad.str();
    }

    // Declared first, so the window and its context exist before the textures and are destroyed
    // after them.
    testsupport::GLTestWindow window{int(side), int(side)};
    bool shaders = false;
    TextureState::HostImages hosts;
    std::unique_ptr<TextureState> textures;
    std::uint16_t palette[paletteValueCount] = {};
    std::vector<std::uint16_t> image = std::vector<std::uint16_t>(pixels);
    std::string initLog;
};

TEST_F(DisplayPaths, EveryCountShowsItsOwnPaletteEntryOnEachPath)
{
    initialise();
    ASSERT_TRUE(textures->initialised);
    // Four values per pixel: emulatePalette writes RGBA here for the palette emulation path.
    std::vector<std::uint16_t> staging(4 * pixels);

    struct Path {
        const char* name;
        bool needsShaders;
        std::function<void()> draw;
    };
    const Path paths[] = {
        {"GLSL 1.30 shared texture", true, [&] { drawSharedTexture(*textures, 0); }},
        {"GLSL 1.10 image texture", true,
         [&] {
             uploadImageTexture(*textures, image.data());
             drawImageTexture(*textures);
         }},
        {"palette emulation", false,
         [&] {
             emulatePalette(image.data(), palette, staging.data(), pixels);
             uploadPaletteEmulation(*textures, staging.data());
             drawPaletteEmulation(*textures);
         }},
    };
    // The palette is uploaded once, before the loop, and both shader paths read it.
    if (shaders)
        uploadPalette(*textures, palette, false);
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // Without GLSL only the palette emulation runs; the test is then reported as skipped at
        // the end.
        if (path.needsShaders && !shaders)
            continue;
        beginFrame();
        // Whatever colour the widgets left current, the image shows the
        // palette's colours unchanged.
        glColor3f(0.5f, 0.5f, 0.5f);
        path.draw();
        EXPECT_TRUE(everyCountShowsItsEntry());
        EXPECT_TRUE(textureStateAsFound());

        // What is drawn next (rectangle, menus, text) must not be textured.
        glColor3f(1, 1, 1);
        // A white quad over the whole image. If a path left texturing enabled, this quad would be
        // textured, and pixel (100, 100) would not read pure white.
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(side - 1, 0);
        glVertex2f(side - 1, side - 1);
        glVertex2f(0, side - 1);
        glEnd();
        unsigned char rgb[3];
        window.readPixel(100, 100, rgb);
        EXPECT_EQ(Rgb8(rgb[0], rgb[1], rgb[2]), Rgb8(255, 255, 255));
    }
    // The skip comes after the loop, so the emulation checks still count while the run shows that
    // the shader paths were not checked.
    if (!shaders)
        GTEST_SKIP() << "no GLSL: only the palette emulation was checked";
}

// Runs initialise twice. The second call must log nothing and keep the same texture names, so
// set-up creates its objects only once.
TEST_F(DisplayPaths, SetUpMakesEveryObjectOnceAndLeavesStateAsFound)
{
    if (!shaders)
        GTEST_SKIP() << "no GLSL";
    initialise();
    // rfind with position 0 finds the text only at the start, so the log must begin with this
    // line.
    EXPECT_EQ(initLog.rfind("Initialising texture \n", 0), 0u) << initLog;
    EXPECT_NE(textures->programInterop, 0u);
    EXPECT_NE(textures->programImage, 0u);
    EXPECT_NE(textures->listShader, 0u);
    EXPECT_NE(textures->listPlain, 0u);
    for (GLuint name : textures->displayTex)
        EXPECT_TRUE(glIsTexture(name));
    for (GLuint name : textures->interopTex)
        EXPECT_TRUE(glIsTexture(name));
    EXPECT_TRUE(textureStateAsFound());

    const auto before = textures->displayTex;
    initialise();
    EXPECT_EQ(initLog, "");
    EXPECT_EQ(textures->displayTex, before);
}

TEST_F(DisplayPaths, WithoutShadersOnlyThePlainListAndTexturesExist)
{
    // Clearing the flag before set-up makes initialiseTextures take the path without shaders even
    // on a GLSL-capable context.
    textures->shadersAvailable = false;
    shaders = false;
    initialise();
    EXPECT_TRUE(textures->initialised);
    EXPECT_EQ(textures->listShader, 0u);
    EXPECT_EQ(textures->programInterop, 0u);
    EXPECT_EQ(textures->programImage, 0u);
    EXPECT_NE(textures->listPlain, 0u);
    EXPECT_EQ(initLog, "Initialising texture \n");
    EXPECT_TRUE(textureStateAsFound());
}

TEST_F(DisplayPaths, AProgramThatDoesNotBuildIsNotUsed)
{
    if (!shaders)
        GTEST_SKIP() << "no GLSL";
    // The fragment names an undeclared variable, so compiling it fails and the compile log
    // contains that name.
    const char* broken = "\n    #version 110\n    void main() { gl_FragColor = undefined_name; }\n";
    ShaderSources sources = programShaderSources();
    sources.imageFragment = broken;
    sources.imageFragmentLength = GLint(std::strlen(broken));
    initialise(sources);

    // A failed build clears shadersAvailable and leaves no program or shader list, while the
    // textures are still initialised.
    EXPECT_FALSE(textures->shadersAvailable);
    EXPECT_EQ(textures->programInterop, 0u);
    EXPECT_EQ(textures->programImage, 0u);
    EXPECT_EQ(textures->listShader, 0u);
    EXPECT_TRUE(textures->initialised);
    EXPECT_NE(initLog.find("undefined_name"), std::string::npos) << initLog;
    EXPECT_NE(initLog.find("Shader programs could not be built, using palette emulation"),
              std::string::npos);

    // The palette emulation still shows the image.
    shaders = false;
    std::vector<std::uint16_t> staging(4 * pixels);
    emulatePalette(image.data(), palette, staging.data(), pixels);
    beginFrame();
    uploadPaletteEmulation(*textures, staging.data());
    drawPaletteEmulation(*textures);
    EXPECT_TRUE(everyCountShowsItsEntry());
}

TEST_F(DisplayPaths, BuildingAProgramWritesEachInfoLogAndReportsFailure)
{
    if (!shaders)
        GTEST_SKIP() << "no GLSL";
    // buildShaderProgram writes the new handle into program on success and leaves it at 0 when the
    // build fails.
    GLhandleARB program = 0;
    testing::internal::CaptureStdout();
    const char* vertex = vertexShaderSource;
    const char* fragment = fragmentShaderInteropSource;
    EXPECT_TRUE(buildShaderProgram(program, GLint(std::strlen(vertex)), vertex,
                                   GLint(std::strlen(fragment)), fragment));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(program, 0u);
    zgl::glDeleteObjectARB(program);
    // Two shader logs and the link log, each followed by a newline.
    EXPECT_GE(std::count(log.begin(), log.end(), '\n'), 3);

    const char* bad = "#version 110\nvoid main() { this is not glsl }\n";
    testing::internal::CaptureStdout();
    // Passes no vertex shader at all (length 0, null source); the bad fragment alone must make the
    // build fail and log an error.
    EXPECT_FALSE(buildShaderProgram(program, 0, nullptr, GLint(std::strlen(bad)), bad));
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(program, 0u);
    EXPECT_NE(log.find("error"), std::string::npos) << log;
}

// The palette here is i * 7, so each entry's values can be predicted.
TEST(DisplayPathsHost, EmulationTakesTheLowTenBitsAndIsOpaque)
{
    std::uint16_t palette[paletteValueCount];
    for (int i = 0; i < paletteValueCount; ++i)
        palette[i] = std::uint16_t(i * 7);
    // 1024 and 1029 wrap to entries 0 and 5, and 65535 to entry 1023. For example, count 1029 must
    // give red palette[15] = 105.
    const std::uint16_t counts[] = {0, 5, 1023, 1024, 1024 + 5, 65535};
    std::uint16_t staging[4 * 6];
    emulatePalette(counts, palette, staging, 6);
    for (int i = 0; i < 6; ++i) {
        const int entry = counts[i] % 1024;
        EXPECT_EQ(staging[4 * i], palette[3 * entry]) << counts[i];
        EXPECT_EQ(staging[4 * i + 1], palette[3 * entry + 1]) << counts[i];
        EXPECT_EQ(staging[4 * i + 2], palette[3 * entry + 2]) << counts[i];
        EXPECT_EQ(staging[4 * i + 3], 65535) << counts[i];
    }
}

TEST(DisplayPathsHost, TheQuadOfA2048ImageSpansPositions0To2047)
{
    const auto quad = imageQuad(2048, 2048);
    // Texture coordinates 0 and 1 map to positions 0 and 2047, the first and last pixel indices,
    // going round the corners from the origin.
    const QuadCorner want[4] = {{0, 0, 0, 0}, {1, 0, 2047, 0}, {1, 1, 2047, 2047}, {0, 1, 0, 2047}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].s, want[i].s);
        EXPECT_EQ(quad[i].t, want[i].t);
        EXPECT_EQ(quad[i].x, want[i].x);
        EXPECT_EQ(quad[i].y, want[i].y);
    }
}

}  // namespace
