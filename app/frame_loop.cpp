#include "app/frame_loop.h"

#include <GLFW/glfw3.h>

#include <thread>

#include "app/frame_pacing.h"
#include "app/state.h"
#include "app/stepper.h"
#include "display/render_scene.h"
#include "platform/window_events.h"

void runFrameLoop()
{
    FramePacer pacer(displayRefreshRate());
    while (!glfwWindowShouldClose(mainWindow) && !quitRequested) {
        const auto passStart = FramePacer::Clock::now();
        runStepperIfDue();
        renderScene();
        // Input and window events may change what the window shows: the
        // next pass draws after them.
        if (platform::windowEventsWaiting())
            requestRedraw();
        glfwPollEvents();
        if (quitRequested)
            break;
        // Events arriving meanwhile wait on the connection for the next
        // pass; their redraw is at most one refresh away.
        std::this_thread::sleep_until(pacer.nextPass(passStart));
    }
}
