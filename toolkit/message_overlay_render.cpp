// Drawing of the message panels.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "toolkit/message_overlay.h"
#include "toolkit/text.h"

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
            for (const std::string& row : wrapText(messages[i], screenWidth - x)) {
                glRasterPos3f(x, lineY, -1.0f);
                renderText(row);
                lineY += step;
            }
        }
    }
}
