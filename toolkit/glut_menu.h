// The program's own menu widget, drawn with OpenGL inside the window: one
// object is either a horizontal menu bar or a vertical drop-down list, and
// each item may own a sub-menu (always a list) that opens next to it.
//
// Offers the model (labels, availability, ticks, one callback per menu), the
// layout in the widget space, item geometry and queries (glut_menu_layout.cpp),
// the keyboard and mouse state machine (glut_menu_input.cpp) and drawing
// (glut_menu_render.cpp). Main thread only.
//
// Lifetime: a menu owns its sub-menus. A sub-menu replaced while an event is
// being handled (a callback rebuilding its own menu through the parent's
// AddSubMenu) stays alive until the outermost KeyboardCallback or
// MouseCallback returns, so neither the running callback nor the menu that
// invoked it is freed under it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/text.h"

struct GLFWwindow;

namespace GlutMenu {
class CGlutMenu;
}

// The one callback per menu: chosen item index (by reference), the menu, and
// the menu's user data.
using MenuCallback = std::function<void(int&, GlutMenu::CGlutMenu*, void*)>;

namespace GlutMenu {

using ::MenuCallback;

// Everything the drawing of one menu reads of the menu itself. The redraw
// decision compares it whole (display/drawn_state.h): a field that changes
// what a menu shows belongs here, so that no change to it goes undrawn.
struct MenuLook {
    using Colour = std::array<float, 4>;

    bool visible = false;
    bool horizontal = false;
    float x = -1.0f, y = -1.0f;
    float padX = 0.0f, padY = 0.0f;
    int width = 0, height = 0;
    int topOffset = 0;
    float itemWidth = 0.0f;
    int highlightedItem = 0;
    // First item a scrolled list shows; it follows the highlight, which
    // always stays shown.
    int topItem = 0;
    int maxVisibleChars = 20;
    int scrollOffset = 0;
    Colour textColour{1.0f, 1.0f, 1.0f, 1.0f};
    Colour backgroundColour{0.0f, 0.0f, 1.0f, 0.7f};
    Colour highlightColour{0.8f, 0.8f, 0.0f, 0.7f};
    std::vector<std::string> labels;
    std::map<int, bool> ticks;
    std::map<int, bool> enabled;    // absent or false: unavailable
    bool subMenuOpen = false;
    int openItem = -1;
    int shownItems = 0;             // set by Layout
    float scrollMark = 0.0f;        // height of each scroll mark's strip; 0 unless scrolling
    bool operator==(const MenuLook&) const = default;
};

class CGlutMenu : public MenuLook {
public:
    CGlutMenu() = default;
    ~CGlutMenu();
    CGlutMenu(const CGlutMenu&) = delete;
    CGlutMenu& operator=(const CGlutMenu&) = delete;

    // ---- Model and layout ------------------------------------------------
    // Prepares a freshly constructed menu: creates the font (a font that
    // cannot be loaded ends the program with exit code 1), sets the widget
    // space to width x height, stores the labels (all available, unticked)
    // and lays the menu out. A bar always sits at (0, 0). `title` is not
    // used: a menu draws no title and keeps none. It stays in the signature
    // so that the code building the menus names each one where it is made.
    void Init(int width, int height, int x, int y, const std::string& title,
              const std::vector<std::string>& labels, bool horizontal, const std::string& fontFile);
    // Creates a list sub-menu for `item` (a negative item does nothing),
    // replacing any sub-menu already there. `title` is not used, as in Init.
    void AddSubMenu(int item, const std::vector<std::string>& labels, const MenuCallback& callback,
                    const std::string& title);
    // Measures the labels, sizes the box and places every sub-menu, recursively.
    // A list stays inside the window: a label too long for the room right of
    // the list shows only what fits, and a list that still crosses the right
    // edge moves left (a list's sub-menu first tries the left side of its
    // parent), never past the left edge. A list that would cross the bottom
    // edge moves up until it fits, never onto the menu bar; one taller than
    // the room below the bar shows the items that fit between two scroll
    // marks.
    void Layout();
    // Text origin (left end of the baseline) of item n, where it is drawn
    // (in a scrolled list, counted from the first item shown).
    void GetItemPosition(int n, int& px, int& py) const;
    // Far corner of item n's rectangle; yTop is the rectangle's near y.
    void GetItemExtent(int n, int& x2, int& y2, int yTop) const;
    // Index of the first item labelled `label`; -1 when none.
    int FindItem(const std::string& label) const;
    // Label of item n; empty when n is out of range.
    std::string GetItemText(int n) const;
    // Replaces the label of item n and lays out again (a sub-menu from its
    // place beside its item); out of range: nothing.
    void SetItemText(int n, const std::string& label);
    // Sub-menu of item n, null when there is none. Never adds an entry.
    CGlutMenu* GetSubMenu(int n) const;
    void SetEnabled(int item, bool on);
    void SetTick(int item, bool on);

    // ---- Drawing and input -------------------------------------------------
    // Draws the menu and its open sub-menus; the root also wraps them in a
    // widget pass (beginWidgetSpace, text.h) and draws an open text box last.
    void Render();
    // True when the key (a GLFW key code, passed on release) was consumed.
    bool KeyboardCallback(int key, int mods);
    // True when the event was consumed; only a left-button release selects.
    // x, y are window coordinates.
    bool MouseCallback(int button, int action, int x, int y);
    // Hides this menu and, with upToBar, its list ancestors up to the bar.
    void CloseMenus(bool upToBar);
    // Shows this menu as freshly opened: visible, nothing chosen, no item
    // open, the first item highlighted (and, in a scrolled list, shown).
    void ResetAsOpened();
    // The wheel at window position (x, y): an open list that scrolls and
    // lies under the pointer moves by whole items, up for a positive
    // offset, and the event is consumed; anything else is not. While a text
    // box is open the wheel is the box's (it scrolls long messages).
    bool WheelCallback(double offset, int x, int y);

    // A list taller than the window shows ShownItemCount() items from
    // FirstShownItem() on; every other menu shows all of them from 0.
    bool Scrolls() const;
    int FirstShownItem() const;
    int ShownItemCount() const;

    // Item i's label is shown through a scrolling window: it has more than
    // maxVisibleChars characters or, in a list, is wider than the room its
    // text has before the tick column.
    bool LabelScrolls(int i) const;
    // Whether the next draw moves this menu's long labels on: it is visible,
    // one of its labels scrolls, and more than scrollInterval seconds have
    // passed since the last step (GLFW's clock, read only then).
    bool ScrollStepDue() const;

    // The topmost menu of this tree.
    CGlutMenu* Root();
    const CGlutMenu* Root() const;

    // ---- State (fields set directly by the menu tree and the callbacks) ---
    // What the drawing reads is in MenuLook; the rest is here.
    GLFWwindow* window = nullptr;   // scales mouse positions; read through the root
    double scrollInterval = 0.3f;   // the single-precision 0.3, widened
    double lastScrollTime = -1.0;
    bool itemChosen = false;
    float barWidth = 0.0f;
    std::string fontFile = defaultFontFile;
    CGlutMenu* parent = nullptr;
    std::map<int, std::unique_ptr<CGlutMenu>> subMenus;
    MenuCallback callback;
    void* userData = nullptr;

private:
    bool HandleKey(int key, int mods);
    // The steps of HandleKey: the open sub-menu's turn (a result, or none
    // when this menu goes on with the key), moving the highlight one item
    // with wrap-around, and choosing the highlighted item (Enter).
    std::optional<bool> OfferKeyToSubMenu(int key, int mods);
    void MoveHighlight(int step);
    bool ChooseHighlightedItem();
    bool HandleMouse(int button, int action, int x, int y);
    // The steps of HandleMouse: the open sub-menu's turn (a result, or none
    // when this menu goes on with the event), the item under a widget-space
    // point (-1 when none), and choosing a clicked item.
    std::optional<bool> OfferMouseToSubMenu(int button, int action, int x, int y);
    int ItemAt(float gx, float gy) const;
    bool ChooseClickedItem(int item);
    bool IsEnabled(int item) const;
    bool HasParentList() const;
    float BoxLeft() const;         // left edge of the drawn box
    int LeftInset() const;         // from the box's left edge to the labels
    // A sub-menu of a list keeps its labels this far from its box's left
    // edge, which meets the parent's tick column.
    float LabelMargin() const;
    // Where the sub-menu of item m starts, beside the item, before fitting.
    void SubMenuPosition(int m, int& cx, int& cy) const;
    void PlaceSubMenu(int m, CGlutMenu& sub);
    // Width of a list's label text: the widest shown label, cut down to the
    // room the list has when that is less.
    float FitListText(float widestShown) const;
    void MoveIntoWindow();
    // Moves a list up into the window below the bar, or makes it scroll.
    void FitIntoHeight();
    // The highest a list may reach: the bottom of the menu bar.
    float ListTop() const;
    // Top of item n's row where it is drawn.
    float RowTop(int n) const;
    bool IsShown(int item) const;
    // Scrolls a list by `rows` items (negative: up), keeping the highlight
    // shown and closing a sub-menu opened beside a row that moved.
    void ScrollBy(int rows);
    void KeepHighlightShown();
    // A click on a scroll mark turns one page; false when not on one.
    bool ClickOnScrollMark(float gx, float gy);
    void DrawScrollMarks() const;
    void DrawItem(int i);
    bool ScrollIntervalPassed(double now) const;
    float LabelRoom() const;       // width a label's text may take
};

}  // namespace GlutMenu
