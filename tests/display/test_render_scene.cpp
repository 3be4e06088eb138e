// The frame's palette step and the zoom rectangle's mapping, without a window.
#include <gtest/gtest.h>

#include <cstring>

#include "app/state.h"
#include "display/palette_entry.h"
#include "display/render_scene.h"
#include "display/zoom_rectangle.h"
#include "support/kernels_built.h"

namespace {

class ScenePalette : public ::testing::Test {
protected:
    // The palette globals are reset so the next frame counts as the first one.
    void SetUp() override
    {
        paletteBuild = std::make_unique<std::uint16_t[]>(paletteValueCount);
        livePalette = std::make_unique<std::uint16_t[]>(paletteValueCount);
        builtPalette = nullptr;
        paletteInitialised = false;
        appliedPaletteType = 0;
        paletteType = 0;
    }
    void TearDown() override
    {
        // TearDown reuses SetUp to reset the palette state, then clears what a device frame asked
        // for.
        SetUp();
        // The first frame on a device asked for a build; nothing serves it here.
        kernelBuildState.reset();
        cpuMode = false;
        // Pending semaphore releases are drained so no later test sees a build request left from
        // here.
        while (buildSemaphore.try_acquire()) {
        }
    }

    std::string frame()
    {
        testing::internal::CaptureStdout();
        updateScenePalette();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(ScenePalette, FirstFrameBuildsChangesRebuildAndOtherFramesDoNothing)
{
    // The first frame prints both lines and builds the VGA palette into the live table.
    EXPECT_EQ(frame(), "Palette already initialised, paletteType is 0\nReinitialising palette\n");
    EXPECT_TRUE(paletteChanged);
    EXPECT_EQ(std::memcmp(livePalette.get(), vgaPaletteTable, paletteByteCount), 0);

    // With no change, a frame prints nothing and clears paletteChanged.
    EXPECT_EQ(frame(), "");
    EXPECT_FALSE(paletteChanged);

    paletteType = 1;
    EXPECT_EQ(frame(), "Palette has changed\n");
    EXPECT_TRUE(paletteChanged);
    EXPECT_EQ(appliedPaletteType, 1);
    // Entry 768 of the heat map has red 55536, as in the palette builder's test.
    EXPECT_EQ(paletteEntryAt(livePalette.get(), 768), (PaletteEntry{55536, 0, 0}));

    EXPECT_EQ(frame(), "");
    EXPECT_FALSE(paletteChanged);
}

// Only the first frame on an OpenCL device asks for the first kernel build.
TEST_F(ScenePalette, FirstFrameOnADeviceRequestsTheFirstKernelBuild)
{
    for (bool onCPU : {true, false}) {
        SCOPED_TRACE(onCPU ? "CPU" : "device");
        // The fixture's SetUp ran only once, so each pass resets the state again.
        SetUp();
        cpuMode = onCPU;
        kernelBuildState.reset();
        markKernelsBuilt();
        frame();
        // On a device, the first frame asks for a rebuild and releases the semaphore once, while
        // on the CPU the kernels stay ready.
        EXPECT_EQ(kernelBuildState.rebuildRequested(), !onCPU);
        EXPECT_EQ(kernelBuildState.kernelsReady(), onCPU);
        EXPECT_EQ(buildSemaphore.try_acquire(), !onCPU);
        // Taking the request consumes it, so a second frame must ask for nothing.
        kernelBuildState.take();
        frame();
        EXPECT_FALSE(kernelBuildState.rebuildRequested());
        EXPECT_FALSE(buildSemaphore.try_acquire());
    }
}

TEST(ZoomRectangle, WindowPixelsMapIntoImageCoordinates)
{
    // The x scale is 2048 / 1024 = 2, so 100 maps to 200 and 200 to 400. The y scale is 2048 / 768
    // ≈ 2.667, so 100 maps to 266.667 and 150 to 400.
    const auto c = zoomRectangleCorners(100, 100, 200, 150, 2048, 2048, 1024, 768);
    ASSERT_TRUE(c.has_value());
    EXPECT_FLOAT_EQ((*c)[0].x, 200.0f);
    EXPECT_FLOAT_EQ((*c)[0].y, 266.66667f);
    EXPECT_FLOAT_EQ((*c)[2].x, 400.0f);
    EXPECT_FLOAT_EQ((*c)[2].y, 400.0f);
    // Corner order of the line loop: (x0,y0), (x0,y1), (x1,y1), (x1,y0).
    EXPECT_FLOAT_EQ((*c)[1].x, 200.0f);
    EXPECT_FLOAT_EQ((*c)[1].y, 400.0f);
    EXPECT_FLOAT_EQ((*c)[3].y, 266.66667f);
}

TEST(ZoomRectangle, AMinimizedWindowHasNoRectangle)
{
    // A zero framebuffer width or height gives no corners, rather than a division by zero.
    EXPECT_FALSE(zoomRectangleCorners(1, 2, 3, 4, 2048, 2048, 0, 0).has_value());
    EXPECT_FALSE(zoomRectangleCorners(1, 2, 3, 4, 2048, 2048, 1024, 0).has_value());
    EXPECT_FALSE(zoomRectangleCorners(1, 2, 3, 4, 2048, 2048, 0, 768).has_value());
}

}  // namespace
