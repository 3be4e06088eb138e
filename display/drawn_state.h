// Everything a frame of the window shows, captured as plain values, so that
// one comparison tells whether the next frame would show anything else than
// the one drawn last: the picture, the zoom rectangle, the message panels'
// lines, and the widgets (menu bar, open menus, open text boxes) as their
// visible state stands. It does not matter where a change came from (an
// input callback, the stepper, another thread's panel line): a frame is
// drawn when the captured state differs, and only then.
//
// Two things change with time alone: an open form's caret blinks and a menu
// label too long for its box scrolls. Both advance only when they are
// drawn, so the captured state holds the step last shown and cannot see the
// next one coming; each widget says whether its next step is due
// (CTextInput::CaretStepDue, CGlutMenu::ScrollStepDue), and stepDue() asks
// the drawn ones.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/glut_menu.h"
#include "toolkit/text_input.h"

// One menu as drawn: nothing of a hidden menu, all of a visible one's
// look, and which items own a sub-menu (they show an arrow).
struct MenuSeen {
    GlutMenu::MenuLook look;
    std::vector<int> subMenuItems;
    bool operator==(const MenuSeen&) const = default;
};

// One open box as drawn: its whole look.
using BoxSeen = TextInputLook;

// The widget space, the menu tree from the root down the open sub-menus,
// and the stack of open boxes, bottom first.
struct WidgetsSeen {
    float screenWidth = 0, screenHeight = 0, lineHeight = 0;
    const void* font = nullptr;  // a resize replaces it
    std::vector<MenuSeen> menus;
    std::vector<BoxSeen> boxes;
    bool operator==(const WidgetsSeen&) const = default;
};

struct DrawnState {
    int path = -1;                  // display path; -1 while the textures are not set up
    std::uint64_t picture = 0;      // advanced whenever the image or its palette changed
    std::uint64_t damage = 0;       // advanced whenever the window lost its picture
    bool selectionVisible = false;
    std::array<int, 4> selection{};
    std::vector<std::string> statusLines, benchmarkLines;
    std::array<float, 2> statusOrigin{}, benchmarkOrigin{};
    WidgetsSeen widgets;
    bool operator==(const DrawnState&) const = default;
};

// The visible state of the menu tree under `root` and of the open boxes.
WidgetsSeen captureWidgets(const GlutMenu::CGlutMenu& root, const CTextInput* topBox);

// Whether the next frame would show a step of a drawn box's caret blink or
// of a drawn menu's label scrolling.
bool stepDue(const GlutMenu::CGlutMenu& root, const CTextInput* topBox);
