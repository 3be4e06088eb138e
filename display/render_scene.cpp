#include "display/render_scene.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>

#include "compute/compute_frame.h"
#include "compute/compute_state.h"
#include "compute/compute_thread.h"
#include "display/display_state.h"
#include "compute/synchronous_frame.h"
#include "compute/frame_buffer_pool.h"
#include "compute/opencl_build.h"
#include "compute/shown_frame_rect.h"
#include "display/display_paths.h"
#include "display/drawn_state.h"
#include "display/palette.h"
#include "display/zoom_rectangle.h"
#include "toolkit/glut_menu.h"
#include "toolkit/message_overlay.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"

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
    PlaneRect rect;
    IterationBuffer buffer = popFinishedBuffer(&rect);
    if (!buffer)
        return false;
    std::copy_n(buffer.get(), imageWidth * imageHeight, displayBuffer.get());
    returnFreeBuffer(std::move(buffer));
    noteFrameShown(rect);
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

// What the window showed when it was drawn last, and whether anything was.
// A frame that would show the same again is not drawn: the window keeps
// its picture and the software renderer rests.
DrawnState shown;
bool anythingShown = false;
// Advanced by the frame for each new picture, and by requestRedraw.
std::uint64_t pictureGeneration = 0;
std::uint64_t damageGeneration = 0;
// The shared texture drawn last, as its reduced ring index.
std::uint64_t sharedIndexTaken = 0;

// Takes the texture to show (the ring index, reduced and stored back) and
// keeps it from the device until OpenGL has finished reading it: once the
// lock is released the ring may hand it back with the next frame. Returns
// whether a frame finished since the last draw.
bool takeSharedTexture(std::size_t& index, bool computeFirst)
{
    if (computeFirst)
        computeFrameWatched(true);
    std::lock_guard<std::recursive_mutex> lock(interopMutex);
    // The count is reduced to a slot each time: any other value means
    // frames finished since.
    const bool changed = interopFramesFinished != sharedIndexTaken;
    interopFramesFinished %= interopTextureCount;
    index = interopFramesFinished;
    sharedIndexTaken = index;
    noteSharedTextureShown(index);
    sharedTextureReads.beginDraw(index);
    return changed;
}

// Draws the texture taken and gives it back once OpenGL is done with it.
void drawSharedTexturePath(std::size_t index)
{
    drawSharedTexture(textureState, index);
    glFinish();
    sharedTextureReads.endDraw(index);
}

// The texture keeps its contents between frames: it is loaded only when a
// new frame arrived or the emulation path drew into it last. Returns
// whether it was loaded.
bool prepareImageTexture(bool computeFirst)
{
    if (computeFirst)
        computeFrameWatched(false);
    const bool newFrame = takeFinishedFrame();
    if (!newFrame && textureState.imageHolds == ImageContent::counts)
        return false;
    uploadImageTexture(textureState, displayBuffer.get());
    textureState.imageHolds = ImageContent::counts;
    return true;
}

// Colours again only for a new frame, a new palette, or after the GLSL path
// drew into the texture. Returns whether it did.
bool preparePaletteEmulation(bool computeFirst)
{
    if (computeFirst)
        computeFrameWatched(false);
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

// Expires the panels' lines, once a pass before they are drawn, and takes
// the live ones. Other threads may add lines at any time: what is compared
// with the next frame is this copy, so a line added after it is drawn in a
// frame of its own.
void takePanelLines(DrawnState& state)
{
    if (statusOverlay) {
        statusOverlay->Expire();
        state.statusLines = statusOverlay->Messages();
        state.statusOrigin = {statusOverlay->x, statusOverlay->y};
    }
    if (benchmarkOverlay) {
        benchmarkOverlay->Expire();
        state.benchmarkLines = benchmarkOverlay->Messages();
        state.benchmarkOrigin = {benchmarkOverlay->x, benchmarkOverlay->y};
    }
}

const CTextInput* openBoxes()
{
    return openTextInputs != 0 ? currentTextInput : nullptr;
}

// Everything the next frame would show, `path` being the display path
// taken (none while the textures are not set up).
DrawnState currentState(std::optional<Path> path)
{
    DrawnState state;
    state.path = path ? static_cast<int>(*path) : -1;
    state.picture = pictureGeneration;
    state.damage = damageGeneration;
    state.selectionVisible = selectionVisible;
    if (selectionVisible)
        state.selection = {selectionX0, selectionY0, selectionX1, selectionY1};
    takePanelLines(state);
    state.widgets = captureWidgets(menuBar, openBoxes());
    return state;
}

// The one place that decides whether a frame is drawn: when what it would
// show differs from what was drawn last, or the caret or a scrolling label
// is due to move.
bool redrawNeeded(const DrawnState& now)
{
    return !anythingShown || !(now == shown) || stepDue(menuBar, openBoxes());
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
    // Their lines were expired by takePanelLines() earlier in this pass.
    beginWidgetSpace();
    statusOverlay->Render();
    if (benchmarkOverlay)
        benchmarkOverlay->Render();
    endWidgetSpace();
    glPopAttrib();
}

}  // namespace

void updateScenePalette()
{
    if (!paletteInitialised) {
        // The fixed log line of the first palette build, although the
        // palette is only now being built: keep it so.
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
    ++damageGeneration;
}

namespace {

// One frame: the display path made ready (in synchronous mode, with
// `computeFirst`, after computing the frame requested), then drawn when it
// would show anything new.
void drawScene(bool computeFirst)
{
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
        case Path::sharedTexture: imageChanged = takeSharedTexture(sharedIndex, computeFirst); break;
        case Path::imageTexture: imageChanged = prepareImageTexture(computeFirst); break;
        case Path::paletteEmulation: imageChanged = preparePaletteEmulation(computeFirst); break;
        }
        if (imageChanged || paletteChanged)
            ++pictureGeneration;
    }
    DrawnState now = currentState(path);
    if (!redrawNeeded(now)) {
        if (path == Path::sharedTexture)
            sharedTextureReads.endDraw(sharedIndex);  // not read after all
        return;
    }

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
    // Drawing moves the caret's blink and the labels' scrolling on: the
    // widgets are remembered as the draw left them.
    now.widgets = captureWidgets(menuBar, openBoxes());
    shown = std::move(now);
    anythingShown = true;
}

bool widgetsChanged()
{
    return !anythingShown || !(captureWidgets(menuBar, openBoxes()) == shown.widgets);
}

}  // namespace

void renderScene()
{
    updateScenePalette();

    // A request made while the dispatcher is busy waits for it. None while
    // no frame could start: input runs a pass for every event, and each
    // request costs the dispatcher a pass of its own.
    if (frameGate(interopInUse) != FrameGate::closed)
        wakeDispatcher();

    // The wheel back for this pass (see scrollCallback).
    glfwSetScrollCallback(mainWindow, frameScrollCallback);

    // A synchronous frame holds this thread for its whole length: what the
    // input changed in the widgets (the menu or box closed by the choice
    // that asked for the frame) is shown before the frame starts.
    const bool sync = syncMode;
    if (sync && widgetsChanged())
        drawScene(false);
    drawScene(sync);
}
