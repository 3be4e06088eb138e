// Shared by the toolkit tests that draw: one GL window for the whole test
// program, the real font loaded from fonts/ beside the test executable, and
// a reader that finds where pixels were lit.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/state.h"
#include "support/gl_test_window.h"
#include "toolkit/text.h"

namespace toolkittest {

constexpr int windowWidth = 1024;
constexpr int windowHeight = 768;

// The window opens on first use and stays open; it becomes `mainWindow`.
inline testsupport::GLTestWindow& glWindow()
{
    static testsupport::GLTestWindow window(windowWidth, windowHeight, "zentrop-toolkit-test");
    if (window.ok())
        mainWindow = window.window();
    return window;
}

// Widget space and font for the test window, as the menu initialization
// sets them, drawn to the whole window (a test may have left a smaller
// viewport).
inline bool prepareWidgetSpace()
{
    if (!glWindow().ok())
        return false;
    glViewport(0, 0, windowWidth, windowHeight);
    setWidgetSpace(windowWidth, windowHeight);
    return createFont("CharisSILR.ttf");
}

// Rectangle of lit pixels, in widget-space rows (y down); empty when none.
struct LitBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

// Lit pixels (red above half) inside rows [rowFrom, rowTo) of the back buffer.
inline LitBox litPixels(int rowFrom = 0, int rowTo = windowHeight)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(windowWidth) * windowHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    LitBox box{windowWidth, windowHeight, -1, -1};
    for (int row = std::max(rowFrom, 0); row < std::min(rowTo, windowHeight); ++row) {
        const int glRow = windowHeight - 1 - row;
        for (int x = 0; x < windowWidth; ++x) {
            if (rgb[(static_cast<size_t>(glRow) * windowWidth + x) * 3] > 128) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, row);
                box.bottom = std::max(box.bottom, row);
            }
        }
    }
    if (box.right < 0)
        return LitBox{};
    return box;
}

inline void clearToBlack()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace toolkittest
