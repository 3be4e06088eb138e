// Drawing of the message panels.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "toolkit/message_overlay.h"
#include "toolkit/text.h"

const std::vector<std::string>& CMessageOverlay::rowsOf(std::size_t line, float width)
{
    // Wrapping a long line measures all of it: done once, not every frame.
    WrappedRows& w = wrapped[line];
    const unsigned faceSize = font ? font->FaceSize() : 0;
    if (!w.made || w.width != width || w.font != font.get() || w.faceSize != faceSize ||
        w.fontGeneration != fontGeneration()) {
        w.rows = wrapText(messages[line], width);
        w.made = true;
        w.width = width;
        w.font = font.get();
        w.faceSize = faceSize;
        w.fontGeneration = fontGeneration();
    }
    return w.rows;
}

void CMessageOverlay::Render()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (font) {
        const FTBBox box = font->BBox("I");
        const float step = std::fabs(box.Upper().Yf() - box.Lower().Yf()) * 1.1f;
        const std::size_t n = std::min<std::size_t>(3, messages.size());
        float lineY = y;
        for (std::size_t i = 0; i < n; ++i) {
            // A line wider than the room right of the origin goes on in the
            // rows below, so its end (often the reason) stays readable.
            for (const std::string& row : rowsOf(i, screenWidth - x)) {
                // This row and every later one lie wholly below the window.
                if (lineY - step >= screenHeight)
                    return;
                glRasterPos3f(x, lineY, -1.0f);
                renderText(row);
                lineY += step;
            }
        }
    }
}
