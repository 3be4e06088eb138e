#include "app/frame_loop.h"

#include <GLFW/glfw3.h>

#include <thread>

#include "app/frame_pacing.h"
#include "app/state.h"
#include "app/stepper.h"
#include "display/render_scene.h"

void runFrameLoop()
{
    FramePacer pacer(displayRefreshRate());
    while (!glfwWindowShouldClose(mainWindow) && !quitRequested) {
        const auto passStart = FramePacer::Clock::now();
        runStepperIfDue();
        // Draws only when what the window shows has changed, whatever
        // changed it.
        renderScene();
        glfwPollEvents();
        if (quitRequested)
            break;
        // Events arriving meanwhile wait on the connection for the next
        // pass; what they change is drawn at most one refresh later.
        std::this_thread::sleep_until(pacer.nextPass(passStart));
    }
}
