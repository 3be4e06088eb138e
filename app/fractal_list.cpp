#include "app/fractal_list.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <mutex>

#include "app/fractal_catalogue.h"
#include "app/menu_ticks.h"
#include "app/state.h"
#include "platform/utf8.h"

std::string formatLongDouble(long double value)
{
    const int size = std::snprintf(nullptr, 0, "%Lf", value);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%Lf", value);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

std::string describeFractal(const FractalRecord& record)
{
    std::string line = record.name;
    line += " Z-range:(";
    line += formatLongDouble(record.xMin);
    line += ", ";
    line += formatLongDouble(record.yMin);
    line += ")-(";
    line += formatLongDouble(record.xMax);
    line += ", ";
    line += formatLongDouble(record.yMax);
    line += "), c = (";
    line += formatLongDouble(record.cx);
    line += ",";
    line += formatLongDouble(record.cy);
    line += "), maxIters = ";
    line += std::to_string(record.maxIters);
    line += ", maxSize = ";
    line += formatLongDouble(record.maxSizeSquared);
    line += "\r\n";
    return line;
}

std::string fractalWindowTitle(const FractalRecord& record)
{
    // The title is UTF-8 text for the window manager; a name read from a
    // file may hold other bytes, which show as U+FFFD (the record keeps them).
    return titleBase + " " + utf8::sanitized(record.name);
}

void applyFractal(const FractalRecord& record)
{
    applyFractal(record, std::cout);
}

void applyFractal(const FractalRecord& record, std::ostream& console)
{
    viewXMax = record.xMax;
    viewXMin = record.xMin;
    viewYMax = record.yMax;
    viewYMin = record.yMin;

    if (paletteAutoSwitch) {
        paletteType = record.paletteType;
        updatePaletteMenuTicks(paletteMenu());
    }

    console << describeFractal(record) << std::flush;

    if (mainWindow)
        glfwSetWindowTitle(mainWindow, fractalWindowTitle(record).c_str());
}

void queueFractal(const FractalRecord& record)
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    liveFractal = record;
    pendingFractals.push_back(liveFractal);
}

void dropFramesBeyondQueue()
{
    // One frame stays for each queued record, and one for the frame in
    // progress, whose end counts one off. Holding the frame lock, when
    // free, keeps a frame from starting meanwhile.
    std::unique_lock<std::mutex> frame(computeFrameMutex, std::try_to_lock);
    const int inProgress = frame.owns_lock() ? 0 : 1;
    int queued = 0;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        queued = static_cast<int>(pendingFractals.size());
    }
    std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
    framesOutstanding = std::min(framesOutstanding, queued + inProgress);
}

void endZoomForChosenRecord()
{
    const bool zooming = zoomRunning || (animating && stepDirection == 0);
    zoomRunning = false;
    if (stepDirection == 0)
        animating = false;
    // The frames the zoom's steps asked for and the dispatcher has not begun
    // would only compute the chosen record again.
    if (zooming)
        dropFramesBeyondQueue();
}

void keepIdsAbove(const std::vector<FractalRecord>& records)
{
    constexpr int largest = std::numeric_limits<int>::max();
    for (const FractalRecord& record : records)
        if (record.id >= nextFractalId)
            nextFractalId = record.id < largest ? record.id + 1 : largest;
}

void addBuiltInFractal(int type, int key)
{
    requestOneMoreFrame();

    FractalRecord record = builtInFractalRecord(type, key);
    record.id = nextFractalId;
    if (nextFractalId < std::numeric_limits<int>::max())
        nextFractalId += 1;

    applyFractal(record);

    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    fractalList.push_back(record);
    currentFractal = static_cast<int>(fractalList.size()) - 1;
    queueFractal(record);
    endZoomForChosenRecord();
}

bool canStepFractal(int direction)
{
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    const int last = static_cast<int>(fractalList.size()) - 1;
    return (direction == -1 && currentFractal > 0) || (direction == 1 && currentFractal < last);
}

bool hasCurrentFractal()
{
    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    return currentFractal >= 0 && static_cast<std::size_t>(currentFractal) < fractalList.size();
}

bool stepFractal(int direction, bool apply)
{
    // The one place the wheel is unregistered (scrollCallback says when it
    // comes back), whatever else stepped.
    if (mainWindow)
        glfwSetScrollCallback(mainWindow, nullptr);

    requestOneMoreFrame();

    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    // An empty list (a file that yielded no record) has nothing to step to.
    if (!hasCurrentFractal())
        return false;

    if (direction != 0) {
        if (!canStepFractal(direction))
            return false;
        currentFractal += direction;
    }

    const FractalRecord& record = fractalList[static_cast<std::size_t>(currentFractal)];
    if (direction == 0 || apply)
        applyFractal(record);
    queueFractal(record);
    if (apply)
        endZoomForChosenRecord();
    return true;
}
