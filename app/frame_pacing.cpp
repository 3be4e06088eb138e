#include "app/frame_pacing.h"

#include <GLFW/glfw3.h>

FramePacer::FramePacer(int refreshRate)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / (refreshRate > 0 ? refreshRate : 60))))
{
}

FramePacer::Clock::time_point FramePacer::nextPass(Clock::time_point passStart)
{
    // On the beat: the next pass is one period after this pass was due.
    // Behind it by a whole period or more: count from this pass's start.
    if (due_ == Clock::time_point{} || passStart - due_ >= period_)
        due_ = passStart;
    due_ += period_;
    return due_;
}

void waitForEventsUntil(FramePacer::Clock::time_point due)
{
    const std::chrono::duration<double> left = due - FramePacer::Clock::now();
    if (left.count() > 0.0)
        glfwWaitEventsTimeout(left.count());
    else
        glfwPollEvents();
}

int displayRefreshRate()
{
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    return mode ? mode->refreshRate : 0;
}
