#include "display/render_scene.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <mutex>

#include "app/input_callbacks.h"
#include "app/state.h"
#include "compute/compute_frame.h"
#include "compute/frame_buffer_pool.h"
#include "compute/opencl_build.h"
#include "display/display_paths.h"
#include "display/palette.h"
#include "display/zoom_rectangle.h"
#include "toolkit/glut_menu.h"
#include "toolkit/message_overlay.h"
#include "toolkit/text.h"

namespace {

// The palette texture holds the live palette. It also covers the GLSL path
// being switched on after the palette was last rebuilt.
bool paletteTextureLoaded = false;

void copyBuiltPalette()
{
    if (builtPalette)
        std::memcpy(livePalette.get(), builtPalette, paletteByteCount);
}

// Copies the oldest finished frame into the display copy and gives the
// buffer back at once. Without one the display copy stays as it was.
void takeFinishedFrame()
{
    IterationBuffer buffer = popFinishedBuffer();
    if (!buffer)
        return;
    std::copy_n(buffer.get(), imageWidth * imageHeight, displayBuffer.get());
    returnFreeBuffer(std::move(buffer));
}

void sharedTexturePath()
{
    if (syncMode)
        computeFrame(true);
    std::size_t index;
    {
        std::lock_guard<std::recursive_mutex> lock(interopMutex);
        interopDisplayIndex %= interopTextureCount;
        index = interopDisplayIndex;
    }
    drawSharedTexture(textureState, index);
}

void imageTexturePath()
{
    if (syncMode)
        computeFrame(false);
    takeFinishedFrame();
    drawImageTexture(textureState, displayBuffer.get());
}

void paletteEmulationPath()
{
    if (syncMode)
        computeFrame(false);
    takeFinishedFrame();
    const std::size_t pixels = textureState.width * textureState.height;
    if (!paletteEmulationBuffer)
        paletteEmulationBuffer = std::make_unique<std::uint16_t[]>(4 * pixels);
    emulatePalette(displayBuffer.get(), livePalette.get(), paletteEmulationBuffer.get(), pixels);
    drawPaletteEmulation(textureState, paletteEmulationBuffer.get());
}

// The menu bar, its open menus and the open dialog box. The widget pass
// ends with depth testing on and its own colour and line width; the frame's
// state is restored afterwards.
void drawMenus()
{
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    menuBar.Render();
    glPopAttrib();
}

void drawMessagePanels()
{
    if (!statusOverlay)
        return;
    // The widget pass ends with depth testing on; the frame's own state is
    // restored so nothing drawn later is depth-tested by accident.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    beginWidgetSpace();
    statusOverlay->Expire();
    statusOverlay->Render();
    if (benchmarkOverlay) {
        benchmarkOverlay->Expire();
        benchmarkOverlay->Render();
    }
    endWidgetSpace();
    glPopAttrib();
}

}  // namespace

void updateScenePalette()
{
    if (!paletteInitialised) {
        std::cout << "Palette already initialised, paletteType is " << paletteType << std::endl;
        paletteInitialised = true;
        initPalette(paletteType);
        appliedPaletteType = paletteType;
        copyBuiltPalette();
        // The first kernel build of the run.
        if (!cpuMode)
            requestKernelBuild();
        paletteChanged = true;
    } else if (paletteType != appliedPaletteType) {
        initPalette(paletteType);
        appliedPaletteType = paletteType;
        std::cout << "Palette has changed" << std::endl;
        copyBuiltPalette();
        paletteChanged = true;
    } else {
        paletteChanged = false;
    }
}

void renderScene()
{
    setImageView(textureState.width, textureState.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    updateScenePalette();

    // Without computeWakeMutex: a wake-up the dispatcher misses while busy
    // is made up by the next frame's.
    computeWake.notify_one();

    if (textureState.initialised) {
        if (paletteChanged)
            std::cout << "renderScene() - palette update" << std::endl;
        // The GLSL paths need the programs; without them only the
        // emulation can draw, whatever useGL2 says.
        const bool glsl = useGL2 && textureState.shadersAvailable;
        if (glsl && (paletteChanged || !paletteTextureLoaded)) {
            uploadPalette(textureState, livePalette.get());
            paletteTextureLoaded = true;
        }
        if (glsl && interopInUse)
            sharedTexturePath();
        else if (glsl)
            imageTexturePath();
        else
            paletteEmulationPath();
    }

    drawZoomRectangle();
    drawMenus();
    drawMessagePanels();

    glfwSwapBuffers(mainWindow);
    // The scroll callback unregisters itself after each wheel step, so the
    // wheel moves at most one record per displayed frame.
    glfwSetScrollCallback(mainWindow, scrollCallback);
}
