// Menu model and layout: initialization, sub-menus, measuring, item
// geometry, queries and setters.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/utf8.h"
#include "toolkit/glut_menu.h"
#include "toolkit/glut_menu_detail.h"
#include "toolkit/shown_rows.h"
#include "toolkit/text.h"

namespace GlutMenu {

namespace {

// The blank before the labels of a list's sub-menu (and between a sub-menu
// opened on its parent's left side and the parent): one "H", as wide as
// the tick column, so that no tick stands against another menu's label.
float subMenuMargin()
{
    return std::floor(charAdvance('H'));
}

// Sub-menus replaced while an event is being handled, and how deep the
// handlers are nested right now.
struct Graveyard {
    int depth = 0;
    std::vector<std::unique_ptr<CGlutMenu>> menus;
};

Graveyard& graveyard()
{
    static Graveyard g;
    return g;
}

}  // namespace

namespace detail {

void beginEvent()
{
    ++graveyard().depth;
}

void endEvent()
{
    Graveyard& g = graveyard();
    if (--g.depth > 0)
        return;
    g.depth = 0;
    // Freeing one may retire nothing further (destructors add nothing), but
    // take the list out first so the loop never sees it change.
    std::vector<std::unique_ptr<CGlutMenu>> dead;
    dead.swap(g.menus);
}

void retire(std::unique_ptr<CGlutMenu> menu)
{
    if (!menu)
        return;
    Graveyard& g = graveyard();
    if (g.depth > 0)
        g.menus.push_back(std::move(menu));
    // Otherwise it is destroyed here, at once.
}

std::size_t retiredCount()
{
    return graveyard().menus.size();
}

}  // namespace detail

CGlutMenu::~CGlutMenu()
{
    // Sub-menus go first, recursively, then the members.
    subMenus.clear();
}

CGlutMenu* CGlutMenu::Root()
{
    CGlutMenu* m = this;
    while (m->parent)
        m = m->parent;
    return m;
}

const CGlutMenu* CGlutMenu::Root() const
{
    const CGlutMenu* m = this;
    while (m->parent)
        m = m->parent;
    return m;
}

void CGlutMenu::Init(int width_, int height_, int x_, int y_, const std::string& /*title*/,
                     const std::vector<std::string>& labels_, bool horizontal_,
                     const std::string& fontFile_)
{
    fontFile = fontFile_.empty() ? std::string(defaultFontFile) : fontFile_;
    loadFontOrExit(fontFile);

    horizontal = horizontal_;
    padX = 0.0f;
    padY = 0.0f;
    setWidgetSpace(width_, height_);
    applyFontSize();

    subMenuOpen = false;
    while (!subMenus.empty()) {
        auto first = subMenus.begin();
        std::unique_ptr<CGlutMenu> old = std::move(first->second);
        subMenus.erase(first);
        detail::retire(std::move(old));
    }

    if (horizontal) {
        x = 0.0f;
        y = 0.0f;
    } else {
        x = static_cast<float>(x_);
        y = static_cast<float>(y_);
    }

    labels = labels_;

    enabled.clear();
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        enabled[i] = true;
        ticks[i] = false;
    }

    itemWidth = 0.0f;
    lineHeight = textHeight("I");
    updateFontScales();

    Layout();
    highlightedItem = 0;
}

void CGlutMenu::AddSubMenu(int item, const std::vector<std::string>& labels_,
                           const MenuCallback& callback_, const std::string& title)
{
    if (item < 0)
        return;

    auto child = std::make_unique<CGlutMenu>();

    int cx = 0, cy = 0;
    SubMenuPosition(item, cx, cy);
    child->parent = this;
    child->window = window;
    child->Init(static_cast<int>(screenWidth), static_cast<int>(screenHeight), cx, cy, title,
                labels_, false, defaultFontFile);
    child->textColour = {textColour[0], textColour[1], textColour[2], 1.0f};
    child->callback = callback_;
    child->userData = nullptr;

    // The menu being replaced may be the one whose callback is running right
    // now: keep it alive until the event has been handled.
    auto it = subMenus.find(item);
    if (it != subMenus.end()) {
        std::unique_ptr<CGlutMenu> old = std::move(it->second);
        it->second = std::move(child);
        detail::retire(std::move(old));
    } else {
        subMenus.emplace(item, std::move(child));
    }
    subMenuOpen = false;
}

void CGlutMenu::Layout()
{
    barWidth = 0.0f;
    itemWidth = 0.0f;

    float widest = 0.0f;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const float w = textAdvance(labels[i]);
        if (i == 0 || w > widest)
            widest = w;
    }

    const float h = charAdvance('H');
    if (h > 0.0f)
        maxVisibleChars = static_cast<int>((screenWidth > widest ? screenWidth : widest) / h);

    const int visibleCount = std::max(maxVisibleChars, 0);
    for (const std::string& label : labels) {
        const float w = textAdvance(utf8::prefix(label, visibleCount));
        if (horizontal)
            barWidth += w;
        itemWidth = std::max(itemWidth, w);
    }
    if (!horizontal)
        itemWidth = FitListText(itemWidth);
    itemWidth += h;
    barWidth += h;

    const float rowHeight = 2.0f * padY + lineHeight;
    if (horizontal) {
        itemWidth = barWidth;
        width = static_cast<int>(screenWidth - x);
        height = static_cast<int>(rowHeight);
        shownItems = static_cast<int>(labels.size());
    } else {
        width = static_cast<int>(2.0f * padX + itemWidth);
        FitIntoHeight();
        MoveIntoWindow();
    }

    for (auto& [m, sub] : subMenus) {
        if (!sub)
            continue;
        std::cout << "Resizing sub-menu " << GetItemText(m) << std::endl;
        PlaceSubMenu(m, *sub);
    }
}

void CGlutMenu::SubMenuPosition(int m, int& cx, int& cy) const
{
    int ix = 0, iy = 0;
    GetItemPosition(m, ix, iy);
    if (horizontal) {
        // Just below the bar, under the item.
        cx = ix;
        cy = static_cast<int>(static_cast<float>(iy) + y + padY);
    } else {
        // Right of the list, level with the item as drawn; its labels keep
        // a margin from this list's tick column.
        cx = ix + width + static_cast<int>(padX) + static_cast<int>(subMenuMargin());
        cy = static_cast<int>(RowTop(m));
    }
}

void CGlutMenu::PlaceSubMenu(int m, CGlutMenu& sub)
{
    int cx = 0, cy = 0;
    SubMenuPosition(m, cx, cy);
    sub.x = static_cast<float>(cx);
    sub.y = static_cast<float>(cy);
    sub.Layout();
}

float CGlutMenu::BoxLeft() const
{
    return HasParentList() ? x - padX - LabelMargin() : x;
}

int CGlutMenu::LeftInset() const
{
    return static_cast<int>(x - BoxLeft());
}

float CGlutMenu::LabelMargin() const
{
    return HasParentList() ? subMenuMargin() : 0.0f;
}

float CGlutMenu::FitListText(float widestShown) const
{
    // Besides the text, a row holds the tick column (one "H") and the padding.
    const float frame = charAdvance('H') + 2.0f * padX + LabelMargin();
    float room = screenWidth - BoxLeft();
    if (HasParentList())  // it may open left of its parent, a margin away
        room = std::max(room, parent->BoxLeft() - subMenuMargin());
    if (widestShown + frame <= room)
        return widestShown;

    // Labels that fit in the window whole stay whole (the list moves left
    // for them); longer ones show what fits in the room.
    const int visibleCount = std::max(maxVisibleChars, 0);
    float widestWhole = 0.0f;
    for (const std::string& label : labels) {
        const float w = textAdvance(utf8::prefix(label, visibleCount));
        if (w + frame <= screenWidth)
            widestWhole = std::max(widestWhole, w);
    }
    return std::max(std::min(widestShown, std::max(widestWhole, room - frame)), 0.0f);
}

void CGlutMenu::MoveIntoWindow()
{
    const float right = x + static_cast<float>(width);
    if (right <= screenWidth)
        return;
    const float inset = x - BoxLeft();
    if (HasParentList()) {
        // Open on the parent's left side, as wide as before, with a margin
        // between its tick column and the parent's labels.
        const float leftX = parent->BoxLeft() - subMenuMargin() - static_cast<float>(width);
        if (leftX - inset >= 0.0f) {
            x = leftX;
            return;
        }
    }
    x = std::max(screenWidth - static_cast<float>(width), inset);
}

float CGlutMenu::ListTop() const
{
    // Lists open below the bar and never cover it, however short the window.
    const CGlutMenu* root = Root();
    if (root == this || !root->horizontal)
        return 0.0f;
    return std::min(root->y + static_cast<float>(root->height), screenHeight);
}

void CGlutMenu::FitIntoHeight()
{
    const int n = static_cast<int>(labels.size());
    const float rowHeight = 2.0f * padY + lineHeight;
    const float full = rowHeight * static_cast<float>(n);
    const float top = ListTop();
    shownItems = n;
    scrollMark = 0.0f;
    height = static_cast<int>(full);
    // A list that fits where it opens stays there.
    if (y >= top && y + full <= screenHeight)
        return;
    if (top + full <= screenHeight) {
        y = std::max(std::floor(screenHeight - full), top);
        return;
    }
    // Taller than the room below the bar: from there, the items that fit
    // between a mark strip above and one below (always one, so the
    // highlight shows).
    y = top;
    scrollMark = std::floor(0.5f * lineHeight);
    shownItems = std::clamp(
        static_cast<int>((screenHeight - top - 2.0f * scrollMark) / rowHeight), 1, n);
    height = static_cast<int>(rowHeight * static_cast<float>(shownItems) + 2.0f * scrollMark);
    topItem = FirstShownItem();
}

bool CGlutMenu::Scrolls() const
{
    return !horizontal && shownItems < static_cast<int>(labels.size());
}

int CGlutMenu::FirstShownItem() const
{
    if (!Scrolls())
        return 0;
    return firstShownRow(highlightedItem, topItem, shownItems, static_cast<int>(labels.size()));
}

int CGlutMenu::ShownItemCount() const
{
    return Scrolls() ? shownItems : static_cast<int>(labels.size());
}

bool CGlutMenu::IsShown(int item) const
{
    const int first = FirstShownItem();
    return item >= first && item < first + ShownItemCount();
}

float CGlutMenu::RowTop(int n) const
{
    return (2.0f * padY + lineHeight) * static_cast<float>(n - FirstShownItem()) + y + scrollMark;
}

void CGlutMenu::GetItemPosition(int n, int& px, int& py) const
{
    const int count = static_cast<int>(labels.size());
    if (horizontal && n >= 0 && n < count) {
        float sum = 0.0f;
        for (int k = 0; k < n; ++k)
            sum += textAdvance(labels[k] + "H");
        float fx = x + sum;
        if (n >= 1)
            fx += 2.0f * static_cast<float>(n - 1) * padX;
        px = static_cast<int>(fx);
        py = static_cast<int>(y + lineHeight + padY + static_cast<float>(topOffset));
        return;
    }
    px = static_cast<int>(x);
    py = static_cast<int>(RowTop(n) + lineHeight + static_cast<float>(topOffset));
}

void CGlutMenu::GetItemExtent(int n, int& x2, int& y2, int yTop) const
{
    if (!horizontal) {
        x2 = static_cast<int>(2.0f * padX + itemWidth + x);
        y2 = static_cast<int>(static_cast<float>(yTop) + lineHeight + padY +
                              2.0f * static_cast<float>(topOffset));
        return;
    }
    int ix = 0, iy = 0;
    GetItemPosition(n, ix, iy);
    // A fixed 20 characters, whatever maxVisibleChars is.
    const std::string label = GetItemText(n);
    x2 = static_cast<int>(static_cast<float>(ix) + textAdvance(utf8::prefix(label, 20) + "H"));
    y2 = static_cast<int>(static_cast<float>(iy) - lineHeight);
}

int CGlutMenu::FindItem(const std::string& label) const
{
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == label)
            return static_cast<int>(i);
    return -1;
}

std::string CGlutMenu::GetItemText(int n) const
{
    if (n < 0 || n >= static_cast<int>(labels.size()))
        return std::string();
    return labels[static_cast<std::size_t>(n)];
}

void CGlutMenu::SetItemText(int n, const std::string& label)
{
    if (n < 0 || n >= static_cast<int>(labels.size()))
        return;
    labels[static_cast<std::size_t>(n)] = label;
    // A sub-menu is fitted again from its place beside its item, not from
    // where an earlier fit moved it.
    if (parent) {
        for (auto& [m, sub] : parent->subMenus) {
            if (sub.get() == this) {
                parent->PlaceSubMenu(m, *this);
                return;
            }
        }
    }
    Layout();
}

CGlutMenu* CGlutMenu::GetSubMenu(int n) const
{
    auto it = subMenus.find(n);
    return it == subMenus.end() ? nullptr : it->second.get();
}

void CGlutMenu::SetEnabled(int item, bool on)
{
    enabled[item] = on;
}

void CGlutMenu::SetTick(int item, bool on)
{
    ticks[item] = on;
}

bool CGlutMenu::IsEnabled(int item) const
{
    auto it = enabled.find(item);
    return it != enabled.end() && it->second;
}

bool CGlutMenu::HasParentList() const
{
    return parent && !parent->horizontal;
}

void CGlutMenu::ResetAsOpened()
{
    visible = true;
    itemChosen = false;
    openItem = -1;
    highlightedItem = 0;
    topItem = 0;
}

}  // namespace GlutMenu
