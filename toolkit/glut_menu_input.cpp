// Menu input: the keyboard and mouse state machine, scrolling lists and
// closing menus. Needs no window: without one, mouse positions are taken as
// widget-space pixels.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "toolkit/glut_menu.h"
#include "toolkit/glut_menu_detail.h"
#include "toolkit/glut_menu_textbox.h"
#include "toolkit/shown_rows.h"
#include "toolkit/text.h"

namespace GlutMenu {

namespace {

constexpr int kLeftButton = 0;
constexpr int kRelease = 0;

// Keeps replaced sub-menus alive until the outermost handler returns.
struct EventScope {
    EventScope() { detail::beginEvent(); }
    ~EventScope() { detail::endEvent(); }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;
};

bool between(float v, int a, int b)
{
    const float lo = static_cast<float>(a < b ? a : b);
    const float hi = static_cast<float>(a < b ? b : a);
    return lo <= v && v <= hi;
}

}  // namespace

bool CGlutMenu::KeyboardCallback(int key, int mods)
{
    EventScope scope;
    return HandleKey(key, mods);
}

bool CGlutMenu::MouseCallback(int button, int action, int x_, int y_)
{
    EventScope scope;
    return HandleMouse(button, action, x_, y_);
}

bool CGlutMenu::HandleKey(int key, int mods)
{
    if (textbox::isOpen()) {
        textbox::key(key, mods, std::string());
        return true;
    }
    if (!visible)
        return false;
    if (subMenuOpen) {
        if (const std::optional<bool> result = OfferKeyToSubMenu(key, mods))
            return *result;
    }

    const int h = highlightedItem;
    if (h < 0 || h >= static_cast<int>(labels.size())) {
        visible = false;
        return false;
    }

    switch (key) {
    case GLFW_KEY_ESCAPE:
        if (horizontal)
            ResetAsOpened();
        else
            CloseMenus(true);
        return true;

    case GLFW_KEY_RIGHT:
        if (horizontal) {
            MoveHighlight(+1);
            return true;
        }
        if (!GetSubMenu(h)) {
            CloseMenus(true);
            return false;
        }
        // A list item with a sub-menu opens it, as Enter does.
        return ChooseHighlightedItem();

    case GLFW_KEY_ENTER:
        return ChooseHighlightedItem();

    case GLFW_KEY_LEFT:
        if (horizontal)
            MoveHighlight(-1);
        else
            CloseMenus(true);
        return true;

    case GLFW_KEY_DOWN:
    case GLFW_KEY_UP:
        if (horizontal)
            return false;
        MoveHighlight(key == GLFW_KEY_DOWN ? +1 : -1);
        KeepHighlightShown();
        return true;

    default:
        return false;
    }
}

std::optional<bool> CGlutMenu::OfferKeyToSubMenu(int key, int mods)
{
    // A missing and a null entry mean the same: no sub-menu to offer the key
    // to, so this menu handles it itself.
    CGlutMenu* sub = GetSubMenu(openItem);
    if (sub && sub->KeyboardCallback(key, mods))
        return true;
    if (sub) {
        sub->visible = false;
        sub->openItem = -1;
        sub->subMenuOpen = false;
        sub->highlightedItem = 0;
    }
    subMenuOpen = false;
    // The sub-menu closed this list too on its way up to the bar: pass the
    // key on up, so the bar acts on it (Right moves to its next item).
    if (!visible)
        return false;
    return std::nullopt;
}

void CGlutMenu::MoveHighlight(int step)
{
    const int n = static_cast<int>(labels.size());
    highlightedItem = (highlightedItem + step + n) % n;
}

bool CGlutMenu::ChooseHighlightedItem()
{
    const int h = highlightedItem;
    if (!IsEnabled(h)) {
        if (!horizontal)
            CloseMenus(true);
        return true;
    }
    openItem = h;
    if (CGlutMenu* sub = GetSubMenu(h)) {
        // Beside the row as it is drawn now: this list may have scrolled
        // since it was laid out.
        if (Scrolls())
            PlaceSubMenu(h, *sub);
        subMenuOpen = true;
        sub->ResetAsOpened();
        return true;
    }
    if (callback) {
        itemChosen = true;
        // The callback may replace this very menu through its parent; the
        // replaced menu lives on until the event is over.
        callback(openItem, this, userData);
        if (horizontal)
            return true;
    }
    if (!horizontal)
        CloseMenus(true);
    return true;
}

bool CGlutMenu::HandleMouse(int button, int action, int mx, int my)
{
    const bool click = button == kLeftButton && action == kRelease;

    if (textbox::isOpen()) {
        if (click)
            textbox::click(mx, my);
        return true;
    }
    if (!visible)
        return false;

    if (subMenuOpen) {
        if (const std::optional<bool> handled = OfferMouseToSubMenu(button, action, mx, my))
            return *handled;
    }

    if (!click)
        return false;

    // Mouse positions are scaled through the root's window.
    float gx = 0.0f, gy = 0.0f;
    windowToWidget(Root()->window, mx, my, gx, gy);
    const int item = ItemAt(gx, gy);
    if (item >= 0)
        return ChooseClickedItem(item);
    if (ClickOnScrollMark(gx, gy))
        return true;

    if (parent)
        CloseMenus(false);
    return false;
}

std::optional<bool> CGlutMenu::OfferMouseToSubMenu(int button, int action, int mx, int my)
{
    const bool click = button == kLeftButton && action == kRelease;
    CGlutMenu* sub = GetSubMenu(openItem);
    const bool consumed = sub && sub->MouseCallback(button, action, mx, my);
    if (!click || subMenuOpen) {
        if (consumed)
            return true;
    } else if (consumed) {
        // The click chose something in the sub-menu (or its own sub-menus),
        // which closed it: close the whole chain.
        sub->CloseMenus(true);
        if (sub->itemChosen)
            return true;
        ResetAsOpened();
        return true;
    }
    if (!visible)
        return false;
    return std::nullopt;
}

int CGlutMenu::ItemAt(float gx, float gy) const
{
    if (!(BoxLeft() <= gx && gx < x + static_cast<float>(width) && y <= gy &&
          gy <= y + static_cast<float>(height)))
        return -1;
    // Only the items drawn: a scrolled list hides the others.
    const int first = FirstShownItem();
    const int end = first + ShownItemCount();
    for (int j = first; j < end; ++j) {
        int hx = 0, hy = 0, x2 = 0, y2 = 0;
        GetItemPosition(j, hx, hy);
        bool hit;
        if (horizontal) {
            GetItemExtent(j, x2, y2, hy);
            hit = between(gx, hx - static_cast<int>(padX), x2) &&
                  between(gy, y2 - static_cast<int>(2.0f * padY), hy + static_cast<int>(padY));
        } else {
            const int top = hy - static_cast<int>(lineHeight);
            GetItemExtent(j, x2, y2, top);
            hit = between(gx, hx - LeftInset(), x2) && between(gy, top, y2);
        }
        if (hit)
            return j;
    }
    return -1;
}

bool CGlutMenu::ClickOnScrollMark(float gx, float gy)
{
    if (!Scrolls() || !(x <= gx && gx < x + static_cast<float>(width)))
        return false;
    const int page = std::max(ShownItemCount() - 1, 1);
    const float rowsBottom = y + static_cast<float>(height) - scrollMark;
    if (y <= gy && gy < y + scrollMark) {
        ScrollBy(-page);
        return true;
    }
    if (rowsBottom < gy && gy <= y + static_cast<float>(height)) {
        ScrollBy(page);
        return true;
    }
    return false;
}

void CGlutMenu::KeepHighlightShown()
{
    topItem = FirstShownItem();
}

void CGlutMenu::ScrollBy(int rows)
{
    const int n = static_cast<int>(labels.size());
    const int count = ShownItemCount();
    const int first = std::clamp(FirstShownItem() + rows, 0, std::max(n - count, 0));
    if (first == FirstShownItem())
        return;
    // The sub-menu beside a row that moves would be left behind.
    if (subMenuOpen) {
        if (CGlutMenu* sub = GetSubMenu(openItem))
            sub->CloseMenus(false);
        subMenuOpen = false;
    }
    topItem = first;
    highlightedItem = std::clamp(highlightedItem, first, first + count - 1);
}

bool CGlutMenu::WheelCallback(double offset, int mx, int my)
{
    // An open box takes the wheel when its lines scroll under the pointer;
    // the menus under it never do.
    if (textbox::isOpen())
        return textbox::wheel(offset, mx, my);
    if (!visible)
        return false;
    if (subMenuOpen) {
        CGlutMenu* sub = GetSubMenu(openItem);
        if (sub && sub->WheelCallback(offset, mx, my))
            return true;
    }
    const int rows = wheelRows(offset, static_cast<int>(labels.size()));
    if (!Scrolls() || rows == 0)
        return false;
    float gx = 0.0f, gy = 0.0f;
    windowToWidget(Root()->window, mx, my, gx, gy);
    if (!(BoxLeft() <= gx && gx < x + static_cast<float>(width) && y <= gy &&
          gy <= y + static_cast<float>(height)))
        return false;
    ScrollBy(-rows);  // wheel up shows earlier items
    return true;
}

// A click on an item closes the sub-menu open beside it, then acts as Enter.
bool CGlutMenu::ChooseClickedItem(int item)
{
    if (subMenuOpen) {
        if (CGlutMenu* sub = GetSubMenu(openItem))
            sub->CloseMenus(true);
        subMenuOpen = false;
        visible = true;
        itemChosen = false;
        openItem = -1;
    }
    highlightedItem = item;
    return HandleKey(GLFW_KEY_ENTER, 0);
}

void CGlutMenu::CloseMenus(bool upToBar)
{
    CGlutMenu* m = this;
    while (m) {
        m->visible = false;
        m->openItem = -1;
        m->subMenuOpen = false;
        m->highlightedItem = 0;

        CGlutMenu* p = m->parent;
        if (!p)
            return;
        p->subMenuOpen = false;
        if (!upToBar || p->horizontal)
            return;
        p->visible = false;
        p->openItem = -1;
        p->highlightedItem = 0;

        CGlutMenu* g = p->parent;
        if (!g)
            return;
        g->subMenuOpen = false;
        if (g->horizontal)
            return;
        m = g;
    }
}

}  // namespace GlutMenu
