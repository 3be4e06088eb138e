// The menus hand keys, clicks and drawing to the top text box while one is
// open.
#include "toolkit/glut_menu_textbox.h"

#include <GLFW/glfw3.h>

#include "toolkit/text.h"
#include "toolkit/text_input.h"

namespace GlutMenu::textbox {

bool isOpen()
{
    return openTextInputs != 0 && currentTextInput != nullptr;
}

void key(int key, int mods, const std::string& buttonLabel)
{
    if (isOpen())
        currentTextInput->KeyboardCallback(key, mods, buttonLabel);
}

void click(int x, int y)
{
    if (!isOpen())
        return;
    CTextInput* box = currentTextInput;

    float wx = 0.0f, wy = 0.0f;
    windowToWidget(box->window, x, y, wx, wy);
    // Button rectangles are whole pixels: a position counts for the pixel it
    // lies in.
    const int cx = static_cast<int>(wx), cy = static_cast<int>(wy);

    for (int n = 0; n < static_cast<int>(box->buttons.size()); ++n) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        box->GetButtonRect(n, x0, y0, x1, y1);
        if (x0 <= cx && cx <= x1 && y0 <= cy && cy <= y1) {
            // A copy: the box's callback may replace its buttons.
            const std::string label = box->buttons[static_cast<std::size_t>(n)];
            box->KeyboardCallback(GLFW_KEY_ENTER, 0, label);
            return;
        }
    }
    box->ClickScrollMarks(cx, cy);
}

bool wheel(double offset, int x, int y)
{
    if (!isOpen())
        return false;
    float wx = 0.0f, wy = 0.0f;
    windowToWidget(currentTextInput->window, x, y, wx, wy);
    return currentTextInput->WheelCallback(offset, wx, wy);
}

void render()
{
    if (isOpen())
        currentTextInput->Render();
}

}  // namespace GlutMenu::textbox
