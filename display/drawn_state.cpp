#include "display/drawn_state.h"

#include "toolkit/glut_menu.h"
#include "toolkit/steady_clock.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"

namespace {

using GlutMenu::CGlutMenu;

MenuSeen menuSeen(const CGlutMenu& m)
{
    MenuSeen seen;
    seen.visible = m.visible;
    if (!m.visible)
        return seen;  // nothing else of it is drawn
    seen.horizontal = m.horizontal;
    seen.x = m.x;
    seen.y = m.y;
    seen.padX = m.padX;
    seen.padY = m.padY;
    seen.width = m.width;
    seen.height = m.height;
    seen.topOffset = m.topOffset;
    seen.highlightedItem = m.highlightedItem;
    seen.topItem = m.topItem;
    seen.maxVisibleChars = m.maxVisibleChars;
    seen.scrollOffset = m.scrollOffset;
    seen.textColour = m.textColour;
    seen.backgroundColour = m.backgroundColour;
    seen.highlightColour = m.highlightColour;
    seen.labels = m.labels;
    seen.ticks = m.ticks;
    seen.enabled = m.enabled;
    return seen;
}

// The menus that are drawn: the root, then the open sub-menu of each
// visible menu.
std::vector<const CGlutMenu*> drawnMenus(const CGlutMenu& root)
{
    std::vector<const CGlutMenu*> menus{&root};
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
    for (const CTextInput* box = top; box; box = box->previous == box ? nullptr : box->previous)
        boxes.push_back(box);
    std::reverse(boxes.begin(), boxes.end());
    return boxes;
}

BoxSeen boxSeen(const CTextInput& b)
{
    BoxSeen seen;
    seen.type = b.type;
    seen.x = b.x;
    seen.y = b.y;
    seen.boxWidth = b.boxWidth;
    seen.labelWidth = b.labelWidth;
    seen.fieldWidth = b.fieldWidth;
    seen.padY = b.padY;
    seen.buttonWidth = b.buttonWidth;
    seen.title = b.title;
    seen.label = b.label;
    seen.editText = b.editText;
    seen.lines = b.lines;
    seen.entryLabels = b.entryLabels;
    seen.entryValues = b.entryValues;
    seen.buttons = b.buttons;
    seen.choices = b.choices;
    seen.cursor = b.cursor;
    seen.selectedEntry = b.selectedEntry;
    seen.fieldStart = b.fieldStart;
    seen.firstEntry = b.firstEntry;
    seen.cursorVisible = b.cursorVisible;
    std::copy_n(b.textColour, 4, seen.textColour.begin());
    std::copy_n(b.backgroundColour, 4, seen.backgroundColour.begin());
    return seen;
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
        seen.boxes.push_back(boxSeen(*box));
    return seen;
}

bool stepDue(const CGlutMenu& root, const CTextInput* topBox)
{
    const std::int64_t now = steadyNanoseconds();
    for (const CTextInput* box : drawnBoxes(topBox))
        if (box->CaretStepDue(now))
            return true;
    for (const CGlutMenu* m : drawnMenus(root))
        if (m->ScrollStepDue())
            return true;
    return false;
}
