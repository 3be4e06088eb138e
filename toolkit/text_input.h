// Modal text boxes drawn over the fractal image: a single text field (type 1),
// read-only message lines (type 2) or a form of labelled entries (type 3),
// each with a title bar and a row of buttons.
//
// Open boxes form a stack: `currentTextInput` is the top box and takes every
// key and button click; `openTextInputs` counts the open boxes (both are
// program-wide main-thread state, declared at the end of this header). The
// key handling, sizing and stacking below need no window; Render
// (text_input_render.cpp) draws.
//
// Everything here runs on the main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "toolkit/box_heights.h"

struct GLFWwindow;

// Completion of a type-1 box: (button label, text, user data). The button
// label is empty when Enter was pressed on the keyboard. True closes the box.
using TextCallback = std::function<bool(std::string, std::string, void*)>;

// Completion of a type-3 box: (button label, entry labels, entry values,
// user data), labels and values as copies. True closes the box.
using FormCallback =
    std::function<bool(std::string, std::vector<std::string>, std::vector<std::string>, void*)>;

// Everything the drawing of a box reads of the box itself. The redraw
// decision compares it whole (display/drawn_state.h): a field that changes
// what a box shows belongs here, so that no change to it goes undrawn.
struct TextInputLook {
    int type = 0;               // 1 field, 2 message, 3 form; 0 until opened
    float x = 0.0f, y = 0.0f;   // top-left corner in widget space (y down)
    float boxWidth = 25.0f;
    float labelWidth = 0.0f;
    float fieldWidth = 0.0f;
    float padY = defaultBoxPadY;
    float buttonWidth = 100.0f;
    std::string title;
    std::string label;  // type 1: drawn followed by ":"
    std::string editText;  // the type-1 field, or the selected entry of a form
    std::vector<std::string> lines;  // type 2
    std::vector<std::string> entryLabels;  // type 3
    std::vector<std::string> entryValues;  // type 3, parallel to entryLabels
    std::vector<std::string> buttons;  // left to right
    // Fixed choices of an entry; an entry with a non-empty list is not typed into.
    std::map<int, std::vector<std::string>> choices;
    // Entries whose value the opener had to cut to fit: drawn ending in
    // "..." (the edit text of a selected one too), so the user sees that
    // the row holds only part of its text.
    std::set<int> cutEntries;
    // The entry whose value the completion callback refused (-1: none),
    // drawn in the refusal colour, and why, shown in the title bar in place
    // of the title; see Refuse.
    int refusedEntry = -1;
    std::string refusal;
    int cursor = 0;         // insertion point in editText
    int selectedEntry = 0;  // entry being edited (type 3)
    // First character of the edit text that the field shows; every draw
    // moves it just enough to keep the caret inside the field.
    int fieldStart = 0;
    // First entry a form shows when the window has no room for all of them;
    // every draw moves it just enough to keep the selected entry shown.
    int firstEntry = 0;
    // First message line a box shows when the window has no room for all
    // of them; the arrow keys, the wheel and the scroll marks move it.
    int firstLine = 0;
    bool cursorVisible = true;
    float textColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float backgroundColour[4] = {0.0f, 0.0f, 1.0f, 0.7f};
    bool operator==(const TextInputLook&) const = default;
};

class CTextInput : public TextInputLook {
public:
    // Keys arrive as GLFW key codes. This code, which GLFW does not name, is
    // taken as "previous entry" only with Shift.
    static constexpr int keyShiftedTab = 25;

    // `previous` starts as the box on top of the stack at construction.
    CTextInput();

    // What the drawing reads is in TextInputLook; the rest is here.
    GLFWwindow* window = nullptr;  // its framebuffer size centres the box
    int maxLength = 0;             // capacity of the edit field in characters
    // Not a copy of the edit text's length: the length the last edit or
    // entry change left, which an opener may leave at 0 (the Information
    // box does). Typing is ignored silently once it reaches maxLength (a
    // field filled by typing); a key on a text that is full while this is
    // lower rings the bell instead. Choosing a fixed choice leaves it alone.
    int textLength = 0;
    std::string value;  // type 1: committed text
    std::map<int, int> choiceIndex;  // chosen choice per entry; absent means 0
    CTextInput* previous;            // the box below this one on the stack
    TextCallback onText;             // type 1
    FormCallback onForm;             // type 3
    std::int64_t lastBlink = 0;  // steady clock, nanoseconds
    bool restartBlink = false;
    std::int64_t blinkMs = 500;
    void* userData = nullptr;
    static constexpr float defaultPadY = defaultBoxPadY;
    bool centred = false;     // Measure re-centres the box while set
    float buttonRowY = 0.0f;  // set by every draw; the button row hangs from it

    // One key for the top box; bit 0 of mods is Shift. A button click comes
    // here as Enter with the button's label; the keyboard passes "".
    // Nothing happens while no box is open.
    void KeyboardCallback(int key, int mods, const std::string& buttonLabel);

    // For a form's completion callback that keeps the box open: entry
    // `entry` holds a value it cannot take, for `reason`. The entry is
    // selected and marked, and the reason stays in the title bar, until the
    // entry is edited, the box completes again or it is reset.
    void Refuse(int entry, const std::string& reason);

    // Writes the edit text back into entry oldIndex and loads entry newIndex.
    void SelectEntry(int newIndex, int oldIndex);

    // labelWidth, fieldWidth and boxWidth from the content and the font;
    // re-centres a centred box.
    void Measure();

    // Places the box in the middle of its window and marks it centred.
    void Centre();

    // Readies the box for a new dialog of `type` on `window`: no text,
    // entries, lines, choices or cut marks; cursor, selection, capacity and
    // views at the start; not centred; the caret shown from a fresh blink
    // phase; no callbacks or user data. Position, sizes, buttons and colours
    // stay.
    void Reset(GLFWwindow* window, int type, const std::string& title);

    // Rectangle of button n in widget space, corners ordered (inclusive):
    // exactly the pixels of its drawn face.
    void GetButtonRect(int n, int& x0, int& y0, int& x1, int& y1) const;

    // Rescales the stack, bottom first, after the framebuffer grew by
    // (sx, sy); the buttons are sized to their labels at the new font.
    void ReshapeCallback(float sx, float sy);

    // Draws the stack, bottom first (text_input_render.cpp). No box is drawn
    // taller than the window: a message box shows the whole lines that fit
    // from firstLine on, with a mark beside the first or last one where more
    // lines lie above or below; a form the entries around the selected one;
    // a box that would reach past the bottom edge is drawn higher up (never
    // above the top), so its title and buttons stay in the window. The
    // button row, and with it the buttons' rectangles, follows what was
    // drawn.
    void Render();

    // Message boxes whose lines do not all fit in the window: how many are
    // shown, and whether some are hidden.
    int ShownLineCount() const;
    bool LinesScroll() const;

    // The wheel at widget-space point (gx, gy): over a message box whose
    // lines scroll, it moves them by whole lines (up for a positive offset)
    // and is consumed; anything else is not.
    bool WheelCallback(double offset, float gx, float gy);

    // A click at widget-space pixel (cx, cy) on the scroll marks' column of
    // a message box that scrolls turns a page: up in the upper half of the
    // lines, down in the lower half. False when it was not on the column.
    bool ClickScrollMarks(int cx, int cy);

    // Puts the box on top of the stack. A box that is already on the stack
    // is refused (its link would point back into the stack): returns false.
    bool Push();

    // True when the box is somewhere on the stack of open boxes.
    bool IsOpen() const;

    // Whether the next draw shows the caret's next blink step: the box
    // draws a blinking caret (a form's selected entry without fixed
    // choices) and its blink phase is over, or starts afresh, at steady time
    // `now` (nanoseconds).
    bool CaretStepDue(std::int64_t now) const;

private:
    void Complete(const std::string& buttonLabel);
    void Close();
    void NextEntry(int step);
    void StepChoice(int step);
    void InsertChar(char c);
    void RemoveBeforeCursor();
    bool HasChoices() const;
    void ScrollLines(int rows);
    float ScrollMarkWidth() const;
    // Top edge of the message box as last drawn.
    float DrawnMessageTop() const;
    bool Editable() const;
    // The selected entry's text changed: a refusal of it no longer holds.
    void SelectedEntryEdited();

    // Drawing (text_input_render.cpp). Each body returns the top edge at
    // which it drew the box.
    float DrawnTop(float height) const;
    float RenderMessageBody(float lh);
    float RenderFormBody(float lh, float d);
    float RenderFieldBody(float lh, float d);
    void DrawScrollMarks(float top, float lh, int count) const;
    void RenderButton(int n);
    bool BlinkCaretVisible();
    bool CaretBlinks() const;
    bool BlinkPhaseOver(std::int64_t now) const;
};

// The first character of `text` that a field `width` wide shows with the
// caret at character `cursor`: `previousStart` when the caret still lies
// inside from there, else the nearest start that puts it inside; and never
// further right than needed to fill the field from the text's end.
int fieldViewStart(const std::string& text, int cursor, int previousStart, float width);

// Sizes `box`'s buttons to the widest label plus two "I", and widens the
// box to its button row when that is wider. Nothing without buttons.
void fitButtons(CTextInput& box);

// Gives `box` the buttons "OK" and "Cancel", sizes them to the wider label,
// and widens the box to its button row when that is wider.
void setOkCancelButtons(CTextInput& box);
// The same for the program's dialog box, `infoDialog`.
void setOkCancelButtons();

// ---- The program's text boxes (main thread) -----------------------------
// The one dialog box ("Fractal information", "System Information"); start-up
// gives it the main window.
extern CTextInput infoDialog;
// The stack of open text boxes: the top box (null when none is open) and
// the number of open boxes.
extern CTextInput* currentTextInput;
extern int openTextInputs;
