// Shared by the menu's own files (glut_menu_*.cpp) and reached by its tests;
// not part of what the menu offers the program.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace GlutMenu {
class CGlutMenu;
}

namespace GlutMenu::detail {

// Sub-menus replaced while an event is being handled are held until the
// outermost handler returns: the input handlers bracket every event with
// beginEvent and endEvent, and a replaced sub-menu is given to retire.
// retiredCount says how many are held.
void beginEvent();
void endEvent();
void retire(std::unique_ptr<CGlutMenu> menu);
std::size_t retiredCount();

// The part of a label a menu shows: the whole label when it has at most
// `visible` characters, otherwise `visible` characters from `offset`
// (modulo the length), continued from the start after the end.
std::string visibleLabel(const std::string& label, int visible, int offset);
// What a list item shows in `room` pixels: the whole label when it has at
// most `visible` characters and fits; otherwise the scrolling window of
// visibleLabel (over the whole label when it is short but too wide), cut to
// the characters that fit.
std::string shownLabel(const std::string& label, int visible, float room, int offset);
// Whether shownLabel scrolls the label.
bool labelScrolls(const std::string& label, int visible, float room);

}  // namespace GlutMenu::detail
