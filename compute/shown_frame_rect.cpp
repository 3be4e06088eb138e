/*
 * Records, under rectMutex, the plane rectangle of the frame on screen. The display sets it either
 * directly or by naming a shared texture whose rectangle the dispatcher noted earlier by ring
 * index.
 */
#include "compute/shown_frame_rect.h"

#include <array>
#include <mutex>

#include "compute/compute_state.h"

namespace {

std::mutex rectMutex;
std::array<std::optional<PlaneRect>, interopTextureCount> textureRects;  // rectMutex; by ring index
std::optional<PlaneRect> shownRect;                    // rectMutex

}  // namespace

PlaneRect planeRectOf(const FractalRecord& record)
{
    return {record.xMin, record.xMax, record.yMin, record.yMax};
}

void noteFrameShown(const PlaneRect& rect)
{
    std::lock_guard<std::mutex> lock(rectMutex);
    shownRect = rect;
}

void noteSharedTextureRect(std::size_t index, const PlaneRect& rect)
{
    std::lock_guard<std::mutex> lock(rectMutex);
    if (index < textureRects.size())
        textureRects[index] = rect;
}

void noteSharedTextureShown(std::size_t index)
{
    std::lock_guard<std::mutex> lock(rectMutex);
    // An index out of range, or a texture with no noted rectangle, leaves the shown rectangle
    // unchanged.
    if (index < textureRects.size() && textureRects[index])
        shownRect = textureRects[index];
}

std::optional<PlaneRect> shownPlaneRect()
{
    std::lock_guard<std::mutex> lock(rectMutex);
    return shownRect;
}
