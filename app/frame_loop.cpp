#include "app/frame_loop.h"

#include <GLFW/glfw3.h>

#include "app/state.h"
#include "app/stepper.h"
#include "display/render_scene.h"

void runFrameLoop()
{
    // No sleep: the buffer swap with swap interval 1 sets the pace.
    while (!glfwWindowShouldClose(mainWindow) && !quitRequested) {
        runStepperIfDue();
        renderScene();
        glfwPollEvents();
        if (quitRequested)
            break;
    }
}
