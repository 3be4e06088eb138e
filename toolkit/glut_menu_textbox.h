// Where the menus meet the modal text boxes: while a box is open it takes
// every key and every left-button release, and it is drawn over the menus.
// The top box is `currentTextInput` (toolkit/text_input.h).
#pragma once
#include <string>

namespace GlutMenu::textbox {

// A box is open (there is a current box and the open count is not 0).
bool isOpen();
// Passes a key to the top box, with the label of the button that sent it
// (empty for the keyboard).
void key(int key, int mods, const std::string& buttonLabel);
// A left-button release at window position (x, y): the first of the top
// box's buttons that it hits is pressed, as Enter with that button's label;
// on a message box's scroll marks it turns a page.
void click(int x, int y);
// The wheel at window position (x, y): true when the top box took it (a
// message box whose lines scroll, under the pointer).
bool wheel(double offset, int x, int y);
// Draws the open boxes, bottom of the stack first (inside the widget space).
void render();

}  // namespace GlutMenu::textbox
