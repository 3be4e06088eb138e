// Menu drawing: boxes, highlight, labels (dimmed when unavailable, long ones
// scrolling), arrows and ticks in lists, and the open text box on top.
#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <limits>

#include "platform/utf8.h"
#include "toolkit/glut_menu.h"
#include "toolkit/glut_menu_detail.h"
#include "toolkit/glut_menu_textbox.h"
#include "toolkit/text.h"
#include "toolkit/widget_quad.h"

namespace GlutMenu {

namespace detail {

namespace {

// `count` characters of the label from `offset` (modulo its length),
// continued from the label's start after its end, as often as needed.
std::string scrollWindow(const std::string& label, int count, int offset)
{
    // Lengths and positions are in characters, not bytes. An empty label is returned as it is,
    // which also keeps the modulo below from dividing by zero.
    const int n = utf8::length(label);
    if (n == 0)
        return label;
    // C++ % keeps the sign of the offset, so with n = 3 an offset of -1 gives -1, then 2.
    int start = offset % n;
    if (start < 0)
        start += n;
    std::string out = utf8::substr(label, start, count);
    // `shown` counts the characters taken so far. Example: "abc", count 5, offset 4 gives start 1
    // and "bc", then prefix "abc" makes "bcabc".
    for (int shown = n - start; shown < count; shown += n)
        out += utf8::prefix(label, count - shown);
    return out;
}

}  // namespace

// Labels within `visible` characters are never scrolled; longer ones show exactly `visible`
// characters from `offset`.
std::string visibleLabel(const std::string& label, int visible, int offset)
{
    if (utf8::length(label) <= visible)
        return label;
    return scrollWindow(label, visible, offset);
}

bool labelScrolls(const std::string& label, int visible, float room)
{
    // With a bar's infinite room, only the character count decides.
    return utf8::length(label) > visible || textAdvance(label) > room;
}

std::string shownLabel(const std::string& label, int visible, float room, int offset)
{
    if (!labelScrolls(label, visible, room))
        return label;
    // Capped at the label's length, a label that is short in characters but too wide still rotates
    // over itself; fittingPrefix then cuts the window to the room.
    const int count = std::min(utf8::length(label), visible);
    return fittingPrefix(scrollWindow(label, count, offset), room);
}

}  // namespace detail

void CGlutMenu::Render()
{
    const bool root = parent == nullptr;
    // Only the root enters and leaves the widget space; sub-menus drawn below run inside it.
    if (root) {
        beginWidgetSpace();
        glLineWidth(3.0f);
    }

    if (visible) {
        glColor4f(backgroundColour[0], backgroundColour[1], backgroundColour[2],
                  backgroundColour[3]);
        // Starts at BoxLeft so a list's sub-menu also covers its label margin; topOffset is added
        // to the bottom.
        fillQuad(BoxLeft(), y, x + static_cast<float>(width),
                 y + static_cast<float>(height) + static_cast<float>(topOffset));

        const int first = FirstShownItem();
        for (int i = first; i < first + ShownItemCount(); ++i)
            DrawItem(i);
        DrawScrollMarks();

        // Drawn last: a sub-menu moved left to fit the window may cover its
        // parent, and there it also takes the clicks first.
        if (subMenuOpen) {
            // Null when openItem has no sub-menu, e.g. -1 after ResetAsOpened.
            if (CGlutMenu* sub = GetSubMenu(openItem))
                sub->Render();
        }
    }

    // One draw, by the root after every menu, so the box lies on top.
    if (root && textbox::isOpen())
        textbox::render();

    if (root)
        endWidgetSpace();
}

float CGlutMenu::LabelRoom() const
{
    // A list's text ends where its tick column starts; a bar's is not cut.
    return horizontal ? std::numeric_limits<float>::infinity() : itemWidth - charAdvance('H');
}

bool CGlutMenu::ScrollIntervalPassed(double now) const
{
    // Strictly later than scrollInterval; DrawItem resets lastScrollTime whenever it steps.
    return now - lastScrollTime > scrollInterval;
}

bool CGlutMenu::ScrollStepDue() const
{
    if (!visible)
        return false;
    // Stops at the first shown label that scrolls; rows hidden in a scrolled list never count,
    // since LabelScrolls checks IsShown.
    for (int i = 0; i < static_cast<int>(labels.size()); ++i)
        if (LabelScrolls(i))
            return ScrollIntervalPassed(glfwGetTime());
    return false;
}

bool CGlutMenu::LabelScrolls(int i) const
{
    if (!IsShown(i))
        return false;
    return detail::labelScrolls(GetItemText(i), maxVisibleChars, LabelRoom());
}

void CGlutMenu::DrawScrollMarks() const
{
    if (!Scrolls() || !(scrollMark > 0.0f))
        return;
    // A triangle in the middle of each strip, pointing to the hidden items.
    const float half = 0.5f * charAdvance('H');
    const float mid = x + 0.5f * static_cast<float>(width);
    const float bottom = y + static_cast<float>(height);
    glColor4f(textColour[0], textColour[1], textColour[2], textColour[3]);
    glBegin(GL_TRIANGLES);
    // Up mark in the top strip when rows are hidden above: apex at 0.15 of the strip, base at
    // 0.85; the down mark mirrors it.
    if (FirstShownItem() > 0) {
        glVertex3f(mid - half, y + 0.85f * scrollMark, -1.0f);
        glVertex3f(mid + half, y + 0.85f * scrollMark, -1.0f);
        glVertex3f(mid, y + 0.15f * scrollMark, -1.0f);
    }
    if (FirstShownItem() + ShownItemCount() < static_cast<int>(labels.size())) {
        glVertex3f(mid - half, bottom - 0.85f * scrollMark, -1.0f);
        glVertex3f(mid + half, bottom - 0.85f * scrollMark, -1.0f);
        glVertex3f(mid, bottom - 0.15f * scrollMark, -1.0f);
    }
    glEnd();
}

void CGlutMenu::DrawItem(int i)
{
    int hx = 0, hy = 0;
    GetItemPosition(i, hx, hy);

    if (i == highlightedItem) {
        glColor4f(highlightColour[0], highlightColour[1], highlightColour[2],
                  highlightColour[3]);
        int x2 = 0, y2 = 0;
        if (horizontal) {
            GetItemExtent(i, x2, y2, hy);
            fillQuad(static_cast<float>(hx), static_cast<float>(hy + static_cast<int>(padY)),
                     static_cast<float>(x2), static_cast<float>(y2 - static_cast<int>(2.0f * padY)));
        } else {
            // The position is a baseline, so the row's top is one lineHeight above it; LeftInset
            // widens the highlight over a sub-menu's label margin.
            const int top = hy - static_cast<int>(lineHeight);
            GetItemExtent(i, x2, y2, top);
            const int left = hx - LeftInset();
            fillQuad(static_cast<float>(left), static_cast<float>(top), static_cast<float>(x2),
                     static_cast<float>(y2));
        }
    }

    // Disabled items, and items with no entry in `enabled`, dim RGB to 60% and keep alpha.
    if (IsEnabled(i))
        glColor4f(textColour[0], textColour[1], textColour[2], textColour[3]);
    else
        glColor4f(textColour[0] * 0.6f, textColour[1] * 0.6f, textColour[2] * 0.6f,
                  textColour[3]);

    const std::string text = detail::shownLabel(labels[static_cast<std::size_t>(i)],
                                                maxVisibleChars, LabelRoom(), scrollOffset);
    drawText(static_cast<float>(hx), static_cast<float>(hy) - 0.2f * lineHeight, text);

    const double now = glfwGetTime();
    // Steps the offset at most once per interval for the whole menu: after one item steps, later
    // items in the same pass see no elapsed interval but draw with the new offset.
    if (ScrollIntervalPassed(now)) {
        ++scrollOffset;
        lastScrollTime = now;
    }

    if (horizontal)
        return;
    auto tick = ticks.find(i);
    // Items with no tick entry get no mark, even with a sub-menu.
    if (tick == ticks.end())
        return;
    const float a = charAdvance('H');
    const float h = lineHeight;
    // hx is x for a list row, so this is the box's right edge (width = 2 padX + itemWidth).
    const float right = static_cast<float>(hx + width);
    const float base = static_cast<float>(hy);
    glColor4f(textColour[0], textColour[1], textColour[2], textColour[3]);
    // A sub-menu's arrow takes precedence over the tick's on/off value.
    if (GetSubMenu(i)) {
        glBegin(GL_TRIANGLES);
        glVertex3f(right - 0.7f * a, base - 0.1f * h, -1.0f);
        glVertex3f(right - 0.7f * a, base - 0.9f * h, -1.0f);
        glVertex3f(right, base - 0.5f * h, -1.0f);
        glEnd();
    } else if (tick->second) {
        glBegin(GL_LINE_STRIP);
        glVertex3f(right - 0.7f * a, base - 0.5f * h, -1.0f);
        glVertex3f(right - 0.375f * a, base - 0.02f * h, -1.0f);
        glVertex3f(right - 0.05f * a, base - 0.98f * h, -1.0f);
        glEnd();
    }
}

}  // namespace GlutMenu
