// Everything a frame of the window shows, captured as plain values, so that
// one comparison tells whether the next frame would show anything else than
// the one drawn last: the picture, the zoom rectangle, the message panels'
// lines, and the widgets (menu bar, open menus, open text boxes) as their
// visible state stands. It does not matter where a change came from (an
// input callback, the stepper, another thread's panel line): a frame is
// drawn when the captured state differs, and only then.
//
// Two things change with time alone: an open form's caret blinks and a menu
// label too long for its box scrolls. Both advance when they are drawn, so
// they are not part of the state; each widget says whether its next step is
// due (CTextInput::CaretStepDue, CGlutMenu::ScrollStepDue), and stepDue()
// asks the drawn ones.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GlutMenu {
class CGlutMenu;
}
class CTextInput;

// One menu as drawn: a visible menu's box, labels and marks.
struct MenuSeen {
    bool visible = false;
    bool horizontal = false;
    float x = 0, y = 0, padX = 0, padY = 0;
    int width = 0, height = 0, topOffset = 0;
    int highlightedItem = 0;
    int topItem = 0;  // a scrolled list's first item shown
    int maxVisibleChars = 0;
    int scrollOffset = 0;
    std::array<float, 4> textColour{}, backgroundColour{}, highlightColour{};
    std::vector<std::string> labels;
    std::map<int, bool> ticks, enabled;
    bool operator==(const MenuSeen&) const = default;
};

// One open text box as drawn.
struct BoxSeen {
    int type = 0;
    float x = 0, y = 0, boxWidth = 0, labelWidth = 0, fieldWidth = 0, padY = 0;
    float buttonWidth = 0;
    std::string title, label, editText;
    std::vector<std::string> lines, entryLabels, entryValues, buttons;
    std::map<int, std::vector<std::string>> choices;
    int cursor = 0, selectedEntry = 0, fieldStart = 0, firstEntry = 0;
    bool cursorVisible = false;
    std::array<float, 4> textColour{}, backgroundColour{};
    bool operator==(const BoxSeen&) const = default;
};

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
