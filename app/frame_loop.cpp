#include "app/frame_loop.h"

#include <GLFW/glfw3.h>

#include "app/devices_commands.h"
#include "app/frame_pacing.h"
#include "app/state.h"
#include "app/stepper.h"
#include "display/render_scene.h"

void runFrameLoop()
{
    FramePacer pacer(displayRefreshRate());
    FramePacer::Clock::time_point stepDue = FramePacer::Clock::now();
    while (!glfwWindowShouldClose(mainWindow) && !quitRequested) {
        // Input first, so that what it changes is drawn in this same pass.
        // Waiting for it until the next step is due, an event wakes the
        // loop at once.
        waitForEventsUntil(stepDue);
        if (quitRequested || glfwWindowShouldClose(mainWindow))
            break;
        // The OpenCL thread cannot change the menus: a failed build is
        // taken here, and the CPU takes over.
        useCpuAfterFailedBuild();
        // The animation keeps to the beat however often input wakes the
        // loop.
        const auto now = FramePacer::Clock::now();
        if (now >= stepDue) {
            runStepperIfDue();
            stepDue = pacer.nextPass(now);
        }
        // Draws only when what the window shows has changed, whatever
        // changed it.
        renderScene();
    }
}
