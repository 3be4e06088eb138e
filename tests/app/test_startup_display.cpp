// The real binary's display set-up: textures and shaders at start-up, and
// the palette emulation when Mesa is told to hide the shader extensions.
#include <gtest/gtest.h>

#include "support/child_process.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;

namespace {

// Runs zentrop until it announces its display path, then ends it.
std::string startupOutput(const ChildProcess::EnvChanges& env, const std::vector<std::string>& args = {})
{
    std::vector<std::string> argv{testsupport::zentropBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess p(argv, env);
    p.waitForOutput("OpenGL 2.0 is ", 60s);
    // The frame loop may be busy with the first frames; ask politely once.
    testsupport::closeWindowOf(p);
    p.waitExit(30s);
    return p.out();
}

bool hasLine(const std::string& out, const std::string& line)
{
    for (const auto& l : testsupport::lines(out))
        if (l == line)
            return true;
    return false;
}

}  // namespace

TEST(StartupDisplay, TexturesAreSetUpAndTheGlslPathAnnounced)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    const std::string out = startupOutput({});
    EXPECT_TRUE(hasLine(out, "Initialising texture ")) << out;
    EXPECT_TRUE(hasLine(out, "OpenGL 2.0 is Available")) << out;
    EXPECT_FALSE(hasLine(out, "Shader programs could not be built, using palette emulation"));
}

TEST(StartupDisplay, MissingShaderExtensionsSelectThePaletteEmulation)
{
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "run under Xvfb (scripts/test.sh)";
    const std::string out =
        startupOutput({{"MESA_EXTENSION_OVERRIDE", "-GL_ARB_shader_objects"}});
    EXPECT_TRUE(hasLine(out, "OpenGL Shading Language extensions not available")) << out;
    EXPECT_TRUE(hasLine(out, "Initialising texture ")) << out;
    EXPECT_TRUE(hasLine(out, "OpenGL 2.0 is Not available")) << out;
}
