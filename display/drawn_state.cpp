/*
 * Reduces the menu tree and the open text boxes to the plain values DrawnState compares, and asks
 * the drawn widgets whether a timed step is due. drawnMenus and drawnBoxes pick the same widgets
 * the drawing shows. captureWidgets copies their looks together with the screen metrics, and
 * stepDue checks that same set against one clock reading.
 */
#include "display/drawn_state.h"

#include <algorithm>

#include "toolkit/glut_menu.h"
#include "toolkit/steady_clock.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"

namespace {

using GlutMenu::CGlutMenu;

MenuSeen menuSeen(const CGlutMenu& m)
{
    MenuSeen seen;
    // A hidden menu yields an empty record, so changes inside it alone never cause a redraw.
    if (!m.visible)
        return seen;  // nothing of it is drawn
    seen.look = m;
    for (const auto& [item, sub] : m.subMenus)
        if (sub)
            seen.subMenuItems.push_back(item);
    return seen;
}

// The menus that are drawn: the root, then the open sub-menu of each
// visible menu.
std::vector<const CGlutMenu*> drawnMenus(const CGlutMenu& root)
{
    std::vector<const CGlutMenu*> menus{&root};
    // Walks down the open sub-menus until it reaches one that is hidden or closed, or an item that
    // has no sub-menu.
    for (const CGlutMenu* m = &root; m->visible && m->subMenuOpen;) {
        m = m->GetSubMenu(m->openItem);
        if (!m)
            break;
        menus.push_back(m);
    }
    return menus;
}

// The open boxes, bottom of the stack first, as Render draws them.
std::vector<const CTextInput*> drawnBoxes(const CTextInput* top)
{
    std::vector<const CTextInput*> boxes;
    // A box whose previous points to itself is the bottom of the stack and ends the walk.
    for (const CTextInput* box = top; box; box = box->previous == box ? nullptr : box->previous)
        boxes.push_back(box);
    std::reverse(boxes.begin(), boxes.end());
    return boxes;
}

}  // namespace

WidgetsSeen captureWidgets(const CGlutMenu& root, const CTextInput* topBox)
{
    WidgetsSeen seen;
    seen.screenWidth = screenWidth;
    seen.screenHeight = screenHeight;
    seen.lineHeight = lineHeight;
    seen.font = font.get();
    for (const CGlutMenu* m : drawnMenus(root))
        seen.menus.push_back(menuSeen(*m));
    for (const CTextInput* box : drawnBoxes(topBox))
        seen.boxes.push_back(*box);
    return seen;
}

bool stepDue(const CGlutMenu& root, const CTextInput* topBox)
{
    // A single reading of the clock serves every widget, so they are all judged at the same
    // instant.
    const std::int64_t now = steadyNanoseconds();
    for (const CTextInput* box : drawnBoxes(topBox))
        if (box->CaretStepDue(now))
            return true;
    for (const CGlutMenu* m : drawnMenus(root))
        if (m->ScrollStepDue())
            return true;
    return false;
}
