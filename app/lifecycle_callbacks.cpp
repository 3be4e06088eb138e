/*
 * Handles the window's lifecycle: a close, from GLFW or taken from the platform layer, stops
 * compute, ends the frame loop and abandons CPU frames; a refresh asks for a redraw; GLFW errors
 * go to stderr.
 */
#include "app/lifecycle_callbacks.h"

#include <cstdio>

#include "app/state.h"
#include "compute/cpu_threads.h"
#include "display/render_scene.h"
#include "platform/window_events.h"

void abandonCpuFrames()
{
    if (cpuThreads)
        cpuThreads->AbandonFrames();
}

void windowCloseCallback(GLFWwindow*)
{
    stopCompute = true;
    // The frame loop checks this before and after each wait for events, and leaves.
    quitRequested = true;
    abandonCpuFrames();
}

void watchForCloseRequest()
{
    if (mainWindow && platform::takeCloseRequest(mainWindow))
        windowCloseCallback(mainWindow);
}

void windowRefreshCallback(GLFWwindow*)
{
    requestRedraw();
}

void errorCallback(int, const char* description)
{
    std::fprintf(stderr, "Error: %s\n", description ? description : "");
    std::fflush(stderr);
}
