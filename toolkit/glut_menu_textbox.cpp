// No text boxes yet: none is ever open, so the menus keep every event.
#include "toolkit/glut_menu_textbox.h"

namespace GlutMenu::textbox {

bool isOpen()
{
    return false;
}

void key(int, int, const std::string&) {}

void click(int, int) {}

void render() {}

}  // namespace GlutMenu::textbox
