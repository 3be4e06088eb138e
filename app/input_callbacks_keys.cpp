// Keys and the wheel: Shift chords and wheel steps move through the fractal
// list; every other key release, and the wheel over an open list that
// scrolls, goes to the menu bar.
#include <GLFW/glfw3.h>

#include <mutex>

#include "app/fractal_list.h"
#include "app/input_callbacks.h"
#include "app/state.h"

namespace {

// The wheel moves through the list only once more than this many steps in
// one direction are summed: the fifth step moves, the first four do not.
constexpr int wheelStepsBeforeAMove = 4;

// Makes the first or the last record current and applies and queues it.
// An empty list has neither, so nothing happens.
void stepToEnd(bool last)
{
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    if (fractalList.empty())
        return;
    currentFractal = last ? static_cast<int>(fractalList.size()) - 1 : 0;
    stepFractal(0, true);
}

}  // namespace

void keyCallback(GLFWwindow*, int key, int, int action, int mods)
{
    // Held keys do nothing until they are released.
    if (action != GLFW_RELEASE)
        return;
    if ((mods & GLFW_MOD_SHIFT) == 0) {
        menuBar.KeyboardCallback(key, mods);
        return;
    }
    // Shift chords never reach the menus.
    switch (key) {
    case GLFW_KEY_RIGHT:
        stepFractal(+1, true);
        break;
    case GLFW_KEY_LEFT:
        stepFractal(-1, true);
        break;
    case GLFW_KEY_HOME:
        stepToEnd(false);
        break;
    case GLFW_KEY_END:
        stepToEnd(true);
        break;
    default:
        break;
    }
}

void scrollCallback(GLFWwindow*, double xOffset, double yOffset)
{
    // A horizontal wheel counts when the event has no vertical part.
    const double offset = yOffset == 0.0 ? xOffset : yOffset;
    // Over an open list that scrolls, the wheel scrolls the list.
    const PixelPoint at = pointerPosition();
    if (menuBar.WheelCallback(offset, at.x, at.y))
        return;
    scrollAccumulator += wheelSteps(offset);
    // Wheel up (positive) goes back through the list; the step unregisters
    // this callback until the next frame.
    if (scrollAccumulator > wheelStepsBeforeAMove)
        stepFractal(-1, true);
    else if (scrollAccumulator < -wheelStepsBeforeAMove)
        stepFractal(+1, true);
    else
        return;
    scrollAccumulator = 0;
}
