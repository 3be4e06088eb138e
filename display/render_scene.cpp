#include "display/render_scene.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

using ImageContent = TextureState::ImageContent;

void copyBuiltPalette()
{
    if (builtPalette)
        std::memcpy(livePalette.get(), builtPalette, paletteByteCount);
}

// Copies the oldest finished frame into the display copy and gives the
// buffer back at once. Without one the display copy stays as it was and
// the result is false.
bool takeFinishedFrame()
{
    IterationBuffer buffer = popFinishedBuffer();
    if (!buffer)
        return false;
    std::copy_n(buffer.get(), imageWidth * imageHeight, displayBuffer.get());
    returnFreeBuffer(std::move(buffer));
    return true;
}

// Whenever a GLSL path draws, it draws with the live palette: also when the
// palette changed while another path was drawing.
void loadPaletteIfStale()
{
    if (textureState.paletteCurrent)
        return;
    uploadPalette(textureState, livePalette.get(), tenBitColour);
    textureState.paletteCurrent = true;
}

enum class Path { sharedTexture, imageTexture, paletteEmulation };

Path chosenPath()
{
    // The GLSL paths need the programs; without them only the emulation can
    // draw, whatever useGL2 says.
    const bool glsl = useGL2 && textureState.shadersAvailable;
    if (glsl && interopInUse)
        return Path::sharedTexture;
    return glsl ? Path::imageTexture : Path::paletteEmulation;
}

// What the window showed when it was drawn last. A frame that would show
// the same again is not drawn: the window keeps its picture and the
// software renderer rests.
struct Shown {
    bool drawn = false;
    std::chrono::steady_clock::time_point when{};
    Path path = Path::paletteEmulation;
    std::uint64_t sharedTextureFrames = 0;  // interopDisplayIndex before reduction
    bool selectionVisible = false;
    int selection[4] = {0, 0, 0, 0};
    std::vector<std::string> status, benchmark;
};
Shown shown;
bool redrawRequested = false;

// Returns whether the texture shown changed: a frame finished since the
// last draw. The ring index is reduced and stored back in every frame.
bool prepareSharedTexture(std::size_t& index)
{
    if (syncMode)
        computeFrame(true);
    std::lock_guard<std::recursive_mutex> lock(interopMutex);
    const bool changed = interopDisplayIndex != shown.sharedTextureFrames;
    interopDisplayIndex %= interopTextureCount;
    index = interopDisplayIndex;
    return changed;
}

void drawSharedTexturePath(std::size_t index)
{
    {
        std::lock_guard<std::recursive_mutex> lock(interopMutex);
        // Until OpenGL has finished reading it, the device must not take
        // it: the ring may hand it back while this draw is pending.
        sharedTextureReads.beginDraw(index);
    }
    drawSharedTexture(textureState, index);
    glFinish();
    sharedTextureReads.endDraw(index);
}

// The texture keeps its contents between frames: it is loaded only when a
// new frame arrived or the emulation path drew into it last. Returns
// whether it was loaded.
bool prepareImageTexture()
{
    if (syncMode)
        computeFrame(false);
    const bool newFrame = takeFinishedFrame();
    if (!newFrame && textureState.imageHolds == ImageContent::counts)
        return false;
    uploadImageTexture(textureState, displayBuffer.get());
    textureState.imageHolds = ImageContent::counts;
    return true;
}

// Colours again only for a new frame, a new palette, or after the GLSL path
// drew into the texture. Returns whether it did.
bool preparePaletteEmulation()
{
    if (syncMode)
        computeFrame(false);
    const bool newFrame = takeFinishedFrame();
    if (!newFrame && !paletteChanged && textureState.imageHolds == ImageContent::colours)
        return false;
    const std::size_t pixels = textureState.width * textureState.height;
    if (!paletteEmulationBuffer)
        paletteEmulationBuffer = std::make_unique<std::uint16_t[]>(4 * pixels);
    emulatePalette(displayBuffer.get(), livePalette.get(), paletteEmulationBuffer.get(), pixels);
    uploadPaletteEmulation(textureState, paletteEmulationBuffer.get());
    textureState.imageHolds = ImageContent::colours;
    return true;
}

bool selectionChanged()
{
    if (selectionVisible != shown.selectionVisible)
        return true;
    if (!selectionVisible)
        return false;
    const int now[4] = {selectionX0, selectionY0, selectionX1, selectionY1};
    return !std::equal(now, now + 4, shown.selection);
}

// Expires the panels' lines (as drawing them would) and tells whether the
// live lines differ from those drawn last.
bool panelsChanged()
{
    bool changed = false;
    if (statusOverlay) {
        statusOverlay->Expire();
        changed = statusOverlay->Messages() != shown.status;
    }
    if (benchmarkOverlay) {
        benchmarkOverlay->Expire();
        changed = changed || benchmarkOverlay->Messages() != shown.benchmark;
    }
    return changed;
}

// Open menus scroll their long labels and an open box blinks its caret:
// both change with time alone.
bool widgetsAnimate()
{
    return menuBar.subMenuOpen || currentTextInput != nullptr;
}

void rememberShown(std::optional<Path> path)
{
    shown.drawn = true;
    shown.when = std::chrono::steady_clock::now();
    if (path)
        shown.path = *path;
    {
        std::lock_guard<std::recursive_mutex> lock(interopMutex);
        shown.sharedTextureFrames = interopDisplayIndex;
    }
    shown.selectionVisible = selectionVisible;
    const int now[4] = {selectionX0, selectionY0, selectionX1, selectionY1};
    std::copy(now, now + 4, shown.selection);
    shown.status = statusOverlay ? statusOverlay->Messages() : std::vector<std::string>{};
    shown.benchmark = benchmarkOverlay ? benchmarkOverlay->Messages() : std::vector<std::string>{};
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

void requestRedraw()
{
    redrawRequested = true;
}

void renderScene()
{
    updateScenePalette();

    // Without computeWakeMutex: a wake-up the dispatcher misses while busy
    // is made up by the next frame's.
    computeWake.notify_one();

    // Once a second in any case, for whatever changed unseen.
    const bool due = std::chrono::steady_clock::now() - shown.when >= std::chrono::seconds(1);
    bool redraw = !shown.drawn || due || redrawRequested || paletteChanged || widgetsAnimate();
    redrawRequested = false;

    std::optional<Path> path;
    std::size_t sharedIndex = 0;
    if (textureState.initialised) {
        if (paletteChanged) {
            std::cout << "renderScene() - palette update" << std::endl;
            textureState.paletteCurrent = false;
        }
        path = chosenPath();
        if (*path != Path::paletteEmulation)
            loadPaletteIfStale();
        bool imageChanged = false;
        switch (*path) {
        case Path::sharedTexture: imageChanged = prepareSharedTexture(sharedIndex); break;
        case Path::imageTexture: imageChanged = prepareImageTexture(); break;
        case Path::paletteEmulation: imageChanged = preparePaletteEmulation(); break;
        }
        redraw = redraw || imageChanged || *path != shown.path;
    }
    // Both always run: the panels drop their expired lines here.
    const bool panels = panelsChanged();
    redraw = redraw || panels || selectionChanged();
    // The scroll callback unregisters itself after each wheel step, so the
    // wheel moves at most one record per pass.
    glfwSetScrollCallback(mainWindow, scrollCallback);
    if (!redraw)
        return;

    setImageView(textureState.width, textureState.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (path == Path::sharedTexture)
        drawSharedTexturePath(sharedIndex);
    else if (path == Path::imageTexture)
        drawImageTexture(textureState);
    else if (path == Path::paletteEmulation)
        drawPaletteEmulation(textureState);

    drawZoomRectangle();
    drawMenus();
    drawMessagePanels();

    glfwSwapBuffers(mainWindow);
    rememberShown(path);
}
