// Text boxes: key handling, entries and choices, measuring, centring, the
// button row, rescaling and the stack of open boxes. No drawing here.
#include "toolkit/text_input.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/utf8.h"
#include "toolkit/shown_rows.h"
#include "toolkit/text.h"

namespace {

// The shift bit of the modifier mask that KeyboardCallback receives (GLFW_MOD_SHIFT is 1); no
// other modifier bit is tested.
constexpr int kShift = 1;

// Text positions count characters, not bytes.
int length(const std::string& s)
{
    return utf8::length(s);
}

}  // namespace

// previous starts as the box that is current at construction; Push sets it again when the box
// opens.
CTextInput::CTextInput() : previous(currentTextInput) {}

bool CTextInput::IsOpen() const
{
    int guard = 0;
    // The walk goes from the top box down through the previous links, and the guard stops it after
    // openTextInputs + 1 boxes, so a chain that is longer than the count, or that loops, still
    // ends.
    for (const CTextInput* box = currentTextInput; box && guard <= openTextInputs;
         box = box->previous, ++guard) {
        if (box == this)
            return true;
    }
    return false;
}

// Opening a box that is already in the stack returns false and changes nothing; otherwise the box
// goes on top, and previous remembers the box it covers.
bool CTextInput::Push()
{
    if (IsOpen())
        return false;
    openTextInputs += 1;
    previous = currentTextInput;
    currentTextInput = this;
    return true;
}

void CTextInput::Close()
{
    if (currentTextInput == this) {
        currentTextInput = previous;
    } else {
        // A callback opened another box over this one: take this one out of
        // the stack and leave the newer box on top.
        for (CTextInput* box = currentTextInput; box; box = box->previous) {
            if (box->previous == this) {
                box->previous = previous;
                break;
            }
        }
    }
    // The count stops at zero.
    if (openTextInputs > 0)
        openTextInputs -= 1;
}

// This is true only when the selected entry has a non-empty choice list; such an entry is stepped
// with Left and Right instead of being typed into.
bool CTextInput::HasChoices() const
{
    const auto it = choices.find(selectedEntry);
    return it != choices.end() && !it->second.empty();
}

bool CTextInput::Editable() const
{
    // Only types 1 and 3 take typing, and not on an entry with choices, whose text comes from
    // StepChoice.
    return (type == 1 || type == 3) && !HasChoices();
}

void CTextInput::KeyboardCallback(int key, int mods, const std::string& buttonLabel)
{
    // Returns at once when no box is open.
    if (!currentTextInput)
        return;

    const bool shift = (mods & kShift) != 0;
    std::cout << "Key code is " << key << " and shift state is " << (shift ? 1 : 0) << std::endl;

    // field means the box has an editable line; form means a type-3 box with labelled entries,
    // where Tab and the arrow keys move between entries instead of scrolling the lines.
    const bool field = type == 1 || type == 3;
    const bool form = type == 3 && !entryLabels.empty();

    switch (key) {
    case GLFW_KEY_ENTER:
        Complete(buttonLabel);
        return;
    case GLFW_KEY_ESCAPE:
        Close();
        return;
    case GLFW_KEY_TAB:
        if (form)
            NextEntry(shift ? -1 : 1);
        return;
    case GLFW_KEY_DOWN:
        if (form)
            NextEntry(1);
        else
            ScrollLines(1);
        return;
    case GLFW_KEY_UP:
        if (form)
            NextEntry(-1);
        else
            ScrollLines(-1);
        return;
    // A separate key code, which moves back one entry only in a form and only with shift held.
    case keyShiftedTab:
        if (form && shift)
            NextEntry(-1);
        return;
    case GLFW_KEY_BACKSPACE:
    case GLFW_KEY_DELETE:
        RemoveBeforeCursor();
        return;
    case GLFW_KEY_RIGHT:
        if (!field)
            return;
        if (HasChoices())
            StepChoice(1);
        else
            cursor = cursor >= length(editText) ? 0 : cursor + 1;
        return;
    case GLFW_KEY_LEFT:
        if (!field)
            return;
        if (HasChoices())
            StepChoice(-1);
        else
            cursor = cursor > 0 ? cursor - 1 : 0;
        return;
    case GLFW_KEY_HOME:
        if (field)
            cursor = 0;
        return;
    case GLFW_KEY_END:
        if (field)
            cursor = length(editText);
        return;
    default:
        // Key codes 32 to 126 go in as the character with that code; GLFW's letter keys carry the
        // upper-case codes.
        if (key >= 32 && key <= 126)
            InsertChar(static_cast<char>(key));
        return;
    }
}

void CTextInput::Complete(const std::string& buttonLabel)
{
    lines.clear();
    // A callback that returns true closes the box; one that returns false keeps it open with its
    // text. Type 1 copies editText into value only when the box has no entries.
    if (type == 1) {
        if (entryValues.empty())
            value = editText;
        if (onText) {
            // The callback gets copies, so it may change this box freely.
            const TextCallback callback = onText;
            if (callback(buttonLabel, value, userData))
                Close();
            return;
        }
        Close();
        return;
    }
    if (type == 3) {
        // The entry being edited is saved first, so the callback sees its typed text in
        // entryValues.
        if (selectedEntry >= 0 && selectedEntry < static_cast<int>(entryValues.size()))
            entryValues[static_cast<std::size_t>(selectedEntry)] = editText;
        // The callback judges the values afresh.
        refusedEntry = -1;
        refusal.clear();
        if (onForm) {
            const FormCallback callback = onForm;
            if (callback(buttonLabel, entryLabels, entryValues, userData))
                Close();
            return;
        }
        Close();
        return;
    }
    Close();
}

void CTextInput::NextEntry(int step)
{
    const int n = static_cast<int>(entryLabels.size());
    const int old = selectedEntry;
    // The step wraps at both ends: with 3 entries, step 1 from entry 2 gives 0, and step -1 from
    // entry 0 gives 2. selectedEntry changes before SelectEntry saves the old entry and loads the
    // new one.
    int next = old + step;
    if (step > 0 && next >= n)
        next = 0;
    if (step < 0 && next < 0)
        next = n - 1;
    selectedEntry = next;
    SelectEntry(next, old);
}

void CTextInput::SelectEntry(int newIndex, int oldIndex)
{
    // An index outside entryValues leaves editText empty and the cursor where it was. fieldStart
    // returns to 0, so the visible part of the field is chosen anew.
    const int n = static_cast<int>(entryValues.size());
    if (oldIndex >= 0 && oldIndex < n)
        entryValues[static_cast<std::size_t>(oldIndex)] = editText;
    editText.clear();
    fieldStart = 0;
    if (newIndex >= 0 && newIndex < n) {
        editText = entryValues[static_cast<std::size_t>(newIndex)];
        cursor = length(editText);
        textLength = cursor;
    }
}

void CTextInput::Refuse(int entry, const std::string& reason)
{
    // Marks one entry as refused with a reason, selecting it first, which saves the current
    // entry's text; an entry outside entryLabels is ignored.
    if (entry < 0 || entry >= static_cast<int>(entryLabels.size()))
        return;
    if (entry != selectedEntry) {
        const int old = selectedEntry;
        selectedEntry = entry;
        SelectEntry(entry, old);
    }
    refusedEntry = entry;
    refusal = reason;
}

void CTextInput::SelectedEntryEdited()
{
    // The refusal clears once the refused entry itself is edited; edits to any other entry keep
    // it.
    if (refusedEntry != selectedEntry)
        return;
    refusedEntry = -1;
    refusal.clear();
}

void CTextInput::StepChoice(int step)
{
    // KeyboardCallback calls this when HasChoices holds. With 3 choices and a stored index of 2,
    // step 1 gives 0; with no stored index, step -1 from 0 gives 2.
    const std::vector<std::string>& list = choices[selectedEntry];
    const int size = static_cast<int>(list.size());
    const auto found = choiceIndex.find(selectedEntry);
    const int c = found == choiceIndex.end() ? 0 : found->second;
    int next = c + step;
    if (step > 0 && next >= size)
        next = 0;
    if (step < 0 && next < 0)
        next = std::max(size - 1, 0);
    // A stored index outside the list (set from outside) starts over.
    if (next < 0 || next >= size)
        next = 0;
    choiceIndex[selectedEntry] = next;
    editText = list[static_cast<std::size_t>(next)];
    SelectedEntryEdited();
}

void CTextInput::InsertChar(char c)
{
    // Two checks on purpose: see textLength.
    if (!Editable() || textLength >= maxLength)
        return;
    // Text that already holds maxLength characters rings the terminal bell and gains nothing.
    if (length(editText) >= maxLength) {
        std::cout << '\a' << std::flush;
        return;
    }
    // A cursor beyond the end appends.
    const int at = std::max(cursor, 0);
    // cursor counts characters, so it becomes a byte offset before the byte is inserted.
    editText.insert(utf8::byteOffset(editText, at), 1, c);
    cursor = at + 1;
    // textLength follows the text after every edit, so the first check stays in step with the
    // text.
    textLength = length(editText);
    SelectedEntryEdited();
}

void CTextInput::RemoveBeforeCursor()
{
    // Backspace and Delete both remove the whole character before the cursor. A cursor beyond the
    // end of the text removes nothing but still steps back by one.
    if (!Editable() || textLength < 0 || cursor <= 0)
        return;
    if (cursor <= length(editText)) {
        const std::size_t from = utf8::byteOffset(editText, cursor - 1);
        editText.erase(from, utf8::characterBytes(editText, from));
        SelectedEntryEdited();
    }
    textLength = length(editText);
    cursor = std::max(cursor - 1, 0);
}

void CTextInput::Measure()
{
    labelWidth = 0.0f;
    fieldWidth = 0.0f;
    // No box is wider than the window: longer message lines are cut when
    // drawn, a field too wide shows part of its text.
    // A centred box may take the whole width; another one what lies right
    // of its corner.
    const float room = centred ? screenWidth : std::max(screenWidth - std::max(x, 0.0f), 0.0f);
    // The widths come from the current font. For example, maxLength 10 and an "H" 12 pixels wide
    // give a 120-pixel field, unless the label leaves less of the screen width. Other types keep
    // their boxWidth.
    if (type == 1) {
        labelWidth = textAdvance(label + ":");
        fieldWidth = static_cast<float>(maxLength) * textAdvance("H");
        fieldWidth = std::min(fieldWidth, std::max(screenWidth - labelWidth, 0.0f));
        boxWidth = labelWidth + fieldWidth;
    } else if (type == 2) {
        for (const std::string& line : lines)
            labelWidth = std::max(labelWidth, textAdvance(line));
        // Lines that do not all fit leave a column for the scroll marks.
        const float marks = LinesScroll() ? ScrollMarkWidth() : 0.0f;
        // Because the 4 and the marks are added back, boxWidth stays within room whenever room is
        // at least 4 plus the marks' width.
        labelWidth = std::min(labelWidth, std::max(room - 4.0f - marks, 0.0f));
        boxWidth = labelWidth + 4.0f + marks;
    } else if (type == 3) {
        float widest = 0.0f;
        for (const std::string& entry : entryLabels)
            widest = std::max(widest, textAdvance(entry));
        // The colon's advance is added once, after the widest label.
        labelWidth = widest + charAdvance(':');
        fieldWidth = static_cast<float>(maxLength) * textAdvance("H");
        fieldWidth = std::min(fieldWidth, std::max(screenWidth - labelWidth, 0.0f));
        boxWidth = labelWidth + fieldWidth;
    }
    if (centred)
        Centre();
}

int CTextInput::ShownLineCount() const
{
    const int n = static_cast<int>(lines.size());
    // At least one line, as the font size rule leaves room for one.
    return std::min(n, std::max(messageLinesThatFit(screenHeight, boxRowHeight()), 1));
}

bool CTextInput::LinesScroll() const
{
    return ShownLineCount() < static_cast<int>(lines.size());
}

float CTextInput::ScrollMarkWidth() const
{
    return charAdvance('H');
}

void CTextInput::ScrollLines(int rows)
{
    if (lines.empty())
        return;
    // The last line shown is never past the last line: with 12 lines and 5 shown, firstLine stays
    // within 0 to 7.
    const int last = static_cast<int>(lines.size()) - ShownLineCount();
    firstLine = std::clamp(firstLine + rows, 0, std::max(last, 0));
}

float CTextInput::DrawnMessageTop() const
{
    // The message area's top lies its own height above the button row, so it moves with buttonRowY
    // and with the shown line count.
    return buttonRowY - messageBoxHeight(ShownLineCount(), boxRowHeight());
}

bool CTextInput::WheelCallback(double offset, float gx, float gy)
{
    const int rows = wheelRows(offset, static_cast<int>(lines.size()));
    if (!LinesScroll() || rows == 0)
        return false;
    // The turn is taken only when the point lies within the box's width and between the drawn
    // message top and the button row; otherwise the method returns false.
    if (!(x <= gx && gx <= x + boxWidth && DrawnMessageTop() <= gy && gy <= buttonRowY))
        return false;
    ScrollLines(-rows);  // wheel up shows earlier lines
    return true;
}

bool CTextInput::ClickScrollMarks(int cx, int cy)
{
    if (!LinesScroll())
        return false;
    const float lh = boxRowHeight();
    const int count = ShownLineCount();
    // The marks' column, beside the lines (below the title bar, above the
    // rows the buttons hang in).
    const float right = x + boxWidth;
    const float top = DrawnMessageTop();
    const float linesTop = top + messageLineBaseline(-1, lh);
    const float linesBottom = top + messageLineBaseline(count - 1, lh);
    const float px = static_cast<float>(cx), py = static_cast<float>(cy);
    // A hit must lie in the scroll-mark column at the box's right edge, between the baselines just
    // above the first shown line and of the last shown line.
    if (!(right - ScrollMarkWidth() <= px && px <= right && linesTop <= py && py <= linesBottom))
        return false;
    // The upper half pages back and the lower half pages forward by a whole page: with 5 lines
    // shown, firstLine moves by 5, clamped by ScrollLines.
    ScrollLines(py < 0.5f * (linesTop + linesBottom) ? -count : count);
    return true;
}

void CTextInput::Reset(GLFWwindow* window_, int type_, const std::string& title_)
{
    // Contents, callbacks and userData are emptied. Position, boxWidth, buttons and buttonRowY
    // keep their values.
    window = window_;
    type = type_;
    title = title_;
    label.clear();
    value.clear();
    editText.clear();
    lines.clear();
    entryLabels.clear();
    entryValues.clear();
    choices.clear();
    choiceIndex.clear();
    cutEntries.clear();
    refusedEntry = -1;
    refusal.clear();
    selectedEntry = 0;
    cursor = 0;
    maxLength = 0;
    textLength = 0;
    fieldStart = 0;
    firstEntry = 0;
    firstLine = 0;
    centred = false;
    cursorVisible = true;
    restartBlink = true;
    onText = nullptr;
    onForm = nullptr;
    userData = nullptr;
}

void CTextInput::Centre()
{
    centred = true;
    // The row count is the number of entries or lines plus one, or 2 otherwise. Setting centred
    // makes every later Measure centre the box again.
    float rows = 2.0f;
    if (type == 3)
        rows = static_cast<float>(entryValues.size() + 1);
    else if (type == 2)
        rows = static_cast<float>(lines.size() + 1);
    const int h = static_cast<int>(lineHeight * rows);
    const int w = static_cast<int>(labelWidth + fieldWidth);
    const int hs = static_cast<int>(static_cast<float>(h) / scaleY);

    // Without a window the widget space stands in for its framebuffer.
    int fw = static_cast<int>(screenWidth);
    int fh = static_cast<int>(screenHeight);
    if (window)
        glfwGetFramebufferSize(window, &fw, &fh);
    // For example, a 1024-pixel-wide framebuffer and a box 400 wide give x = 512 - 200 = 312.
    x = static_cast<float>((fw >> 1) - (w >> 1));
    y = static_cast<float>((fh >> 1) - (hs >> 1));
}

void CTextInput::GetButtonRect(int n, int& x0, int& y0, int& x1, int& y1) const
{
    const int m = static_cast<int>(buttons.size());
    // Buttons are right-aligned, each taking 1.2 button widths: with m 2, width 100 and the box's
    // right edge at 500, button 0 starts at 260 and button 1 at 380.
    x0 = static_cast<int>(x + boxWidth - static_cast<float>(m - n) * buttonWidth * 1.2f);
    y0 = static_cast<int>(buttonRowY - 2.0f * lineHeight);
    // The whole face as drawn, and nothing more: whole pixels from the
    // corner, at least one.
    x1 = x0 + std::max(static_cast<int>(std::lround(buttonWidth)), 1) - 1;
    // x1 and y1 are inclusive: a 100-pixel face spans x0 to x0 + 99.
    y1 = y0 + std::max(static_cast<int>(std::lround(1.5f * lineHeight)), 1) - 1;
}

void CTextInput::ReshapeCallback(float sx, float sy)
{
    // The boxes below this one are rescaled first through previous, so one call rescales this box
    // and every box under it.
    if (previous && previous != this)
        previous->ReshapeCallback(sx, sy);

    std::cout << "CTextInput::ReshapeCallback" << std::endl;
    std::cout << "CTextInput::(x,y) " << x << ", " << y << std::endl;
    // Positions and widths scale by the resize factors, and each type then measures its widths
    // again from the resized font.
    buttonRowY *= sy;
    x *= sx;
    y *= sy;
    boxWidth *= sx;
    buttonWidth *= sx;
    std::cout << "New CTextInput::(x,y) " << x << ", " << y << std::endl;

    switch (type) {
    case 1:
        Measure();
        textLength = length(value);
        break;
    case 2:
        label.clear();
        value.clear();
        cursor = 0;
        maxLength = 0;
        labelWidth = 0.0f;
        // Measure sizes the box, with the scroll marks' column when the
        // lines no longer all fit.
        Measure();
        fieldWidth = 0.0f;
        textLength = 0;
        if (centred)
            Centre();
        break;
    case 3:
        labelWidth = 0.0f;
        Measure();
        break;
    default:
        break;
    }
    // The font follows the height too, not only the width: size the
    // buttons to their labels again rather than by the width's factor.
    fitButtons(*this);
}

int fieldViewStart(const std::string& text, int cursor, int previousStart, float width)
{
    const int n = length(text);
    const int c = std::clamp(cursor, 0, n);
    // start first moves right until the text from start to the cursor fits. For example, with the
    // cursor at the end of 30 characters of which 20 fit, start becomes 10. Each step measures a
    // substring, so the cost grows with how far start moves.
    int start = std::clamp(previousStart, 0, c);
    while (start < c && textAdvance(utf8::substr(text, start, c - start)) > width)
        ++start;
    // Text deleted at the end: show more of the beginning again.
    while (start > 0 && textAdvance(utf8::substr(text, start - 1, n - start + 1)) <= width)
        --start;
    return start;
}

void fitButtons(CTextInput& box)
{
    if (box.buttons.empty())
        return;
    float widest = 0.0f;
    for (const std::string& b : box.buttons)
        widest = std::max(widest, textAdvance(b));
    // Every button gets the widest label's advance plus two "I" advances; the box widens to hold
    // them all at 1.2 widths each, and never narrows.
    box.buttonWidth = widest + 2.0f * charAdvance('I');
    box.boxWidth = std::max(static_cast<float>(box.buttons.size()) * box.buttonWidth * 1.2f,
                            box.boxWidth);
}

void setOkCancelButtons(CTextInput& box)
{
    box.buttons = {"OK", "Cancel"};
    fitButtons(box);
}

void setOkCancelButtons()
{
    // The same OK and Cancel pair, set on infoDialog.
    setOkCancelButtons(infoDialog);
}
