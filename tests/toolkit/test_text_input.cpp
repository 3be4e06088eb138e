// Text boxes without drawing: keys, entries and choices, completion
// callbacks, button hit tests, measuring, centring, rescaling and the stack.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/state.h"
#include "glut_menu_fixture.h"
#include "toolkit/glut_menu_textbox.h"
#include "toolkit/shown_rows.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"
#include "toolkit_gl.h"
#include "support/window_tests.h"

namespace {

// Key code for 'A'; it equals the character's ASCII code, so the box inserts "A" and prints 65 in
// its key trace.
constexpr int kA = 65;
// GLFW's code for Page Up, a key the box has no action for.
constexpr int kPageUp = 266;
// GLFW's Shift modifier bit, passed as the mods argument.
constexpr int kShift = 1;

// One recorded onForm call, with copies of its arguments, so tests can check the button, labels,
// values and user pointer after the box has closed.
struct FormCall {
    std::string button;
    std::vector<std::string> labels, values;
    void* userData;
};

// Resets the stack and the widget space around each test.
class TextInputTest : public ::testing::Test {
protected:
    // Each test starts and ends with the shared globals in a known state, so a box left open by
    // one test is never reached through currentTextInput by the next.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Restores the globals every box shares: no box on the stack, a 1024 x 768 widget space at
    // scale 1 and a 15-pixel line height. The button rectangle numbers below depend on that 15.
    static void reset()
    {
        currentTextInput = nullptr;
        openTextInputs = 0;
        screenWidth = 1024.0f;
        screenHeight = 768.0f;
        scaleX = 1.0f;
        scaleY = 1.0f;
        lineHeight = 15.0f;
    }

    // A single field holding `text` with the cursor at `cursor`.
    static void openField(CTextInput& box, const std::string& text, int cursor, int maxLength = 40)
    {
        // textLength is set to the byte count; the texts used here are ASCII, so that is also the
        // character count the box uses for its maxLength check.
        box.type = 1;
        box.maxLength = maxLength;
        box.editText = text;
        box.cursor = cursor;
        box.textLength = static_cast<int>(text.size());
        // ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on even
        // if Push failed.
        ASSERT_TRUE(box.Push());
    }

    // A form of three entries that records its completions.
    void openForm(CTextInput& box, bool result = true)
    {
        // The edit text mirrors entry 0 with the cursor at its end, the same state the box sets up
        // when it moves to an entry.
        box.type = 3;
        box.maxLength = 40;
        box.entryLabels = {"One", "Two", "Three"};
        box.entryValues = {"1", "22", "333"};
        box.selectedEntry = 0;
        box.editText = "1";
        box.cursor = 1;
        box.textLength = 1;
        box.userData = &calls;
        // The callback records each completion and returns `result`, which decides whether the
        // form closes (true) or stays open (false).
        box.onForm = [this, result](std::string button, std::vector<std::string> labels,
                                    std::vector<std::string> values, void* user) {
            calls.push_back({button, labels, values, user});
            return result;
        };
        ASSERT_TRUE(box.Push());
    }

    // Feeds each character as its key code; this works for capitals and digits, whose key codes
    // match their characters.
    static void type(CTextInput& box, const std::string& keys)
    {
        for (char c : keys)
            box.KeyboardCallback(c, 0, "");
    }

    // userData points here, so a test can check that the box passes its user pointer through
    // unchanged.
    std::vector<FormCall> calls;
};

// ---- Keys on one field ---------------------------------------------------

struct KeyCase {
    const char* what;
    const char* text;
    int cursor;
    int key;
    int mods;
    const char* wantText;
    int wantCursor;
};

TEST_F(TextInputTest, KeyTableOnAField)
{
    // Printable codes run from 32 to 126. A cursor past the end appends and moves to one past
    // where it was (7 to 8); Backspace past the end only moves the cursor back (5 to 4); Right at
    // the end wraps to 0.
    const KeyCase cases[] = {
        {"A at the start", "BC", 0, kA, 0, "ABC", 1},
        {"A in the middle", "BC", 1, kA, 0, "BAC", 2},
        {"A past the end is appended", "BC", 7, kA, 0, "BCA", 8},
        {"Shift does not change the code", "BC", 2, kA, kShift, "BCA", 3},
        {"blank is printable", "BC", 1, 32, 0, "B C", 2},
        {"tilde is printable", "", 0, 126, 0, "~", 1},
        {"code 127 is not", "BC", 1, 127, 0, "BC", 1},
        {"Backspace", "ABC", 1, GLFW_KEY_BACKSPACE, 0, "BC", 0},
        {"Delete acts as Backspace", "ABC", 3, GLFW_KEY_DELETE, 0, "AB", 2},
        {"Delete at 0", "BC", 0, GLFW_KEY_DELETE, 0, "BC", 0},
        {"Backspace past the end only moves", "BC", 5, GLFW_KEY_BACKSPACE, 0, "BC", 4},
        {"Right", "abc", 1, GLFW_KEY_RIGHT, 0, "abc", 2},
        {"Right at the end wraps to 0", "abc", 3, GLFW_KEY_RIGHT, 0, "abc", 0},
        {"Left", "abc", 2, GLFW_KEY_LEFT, 0, "abc", 1},
        {"Left at 0 stays", "abc", 0, GLFW_KEY_LEFT, 0, "abc", 0},
        {"Home", "abc", 2, GLFW_KEY_HOME, 0, "abc", 0},
        {"End", "abc", 0, GLFW_KEY_END, 0, "abc", 3},
        {"Page Up does nothing", "abc", 1, kPageUp, 0, "abc", 1},
        {"25 without Shift does nothing", "abc", 1, 25, 0, "abc", 1},
        {"Tab on a field does nothing", "abc", 1, GLFW_KEY_TAB, 0, "abc", 1},
    };
    for (const KeyCase& c : cases) {
        // A new box per case; reset clears the stack so it does not still point at the previous
        // case's box, which has gone out of scope.
        reset();
        CTextInput box;
        openField(box, c.text, c.cursor);
        box.KeyboardCallback(c.key, c.mods, "");
        EXPECT_EQ(box.editText, c.wantText) << c.what;
        EXPECT_EQ(box.cursor, c.wantCursor) << c.what;
        // No key in the table closes the box.
        EXPECT_EQ(currentTextInput, &box) << c.what;
    }
}

// textLength follows both insert and delete, going 2 to 3 and back to 2.
TEST_F(TextInputTest, TypingAndDeletingKeepTheLengthGate)
{
    CTextInput box;
    openField(box, "BC", 0);
    box.KeyboardCallback(kA, 0, "");
    EXPECT_EQ(box.textLength, 3);
    box.KeyboardCallback(GLFW_KEY_BACKSPACE, 0, "");
    EXPECT_EQ(box.editText, "BC");
    EXPECT_EQ(box.textLength, 2);
}

// The box checks length twice. When textLength equals maxLength, typing is dropped silently; when
// textLength is below it but the text already holds maxLength bytes, the key is dropped with a
// bell ('\a'). Either way the key trace is printed first.
TEST_F(TextInputTest, AFullFieldIgnoresOrRingsDependingOnTheGate)
{
    const std::string full(40, 'x');
    {
        CTextInput box;
        openField(box, full, 40);  // textLength 40: ignored silently
        testing::internal::CaptureStdout();
        box.KeyboardCallback(kA, 0, "");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "Key code is 65 and shift state is 0\n");
        EXPECT_EQ(box.editText, full);
    }
    reset();
    {
        CTextInput box;
        openField(box, full, 40);
        box.textLength = 0;  // as the fractal-information opener leaves it
        testing::internal::CaptureStdout();
        box.KeyboardCallback(kA, kShift, "");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "Key code is 65 and shift state is 1\n\a");
        EXPECT_EQ(box.editText, full);
        EXPECT_EQ(box.cursor, 40);
    }
}

// A box that was never pushed ignores keys entirely: no trace, no edit, and Enter does not touch
// the open count.
TEST_F(TextInputTest, NoKeyIsTakenWhileNoBoxIsOpen)
{
    CTextInput box;
    box.type = 1;
    box.maxLength = 10;
    testing::internal::CaptureStdout();
    box.KeyboardCallback(kA, 0, "");
    box.KeyboardCallback(GLFW_KEY_ENTER, 0, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(box.editText, "");
    EXPECT_EQ(openTextInputs, 0);
}

// Type 2 boxes show text only: typing, deleting and cursor keys change neither the text nor the
// cursor.
TEST_F(TextInputTest, MessageBoxesTakeNoTyping)
{
    CTextInput box;
    box.type = 2;
    box.maxLength = 10;
    box.cursor = 1;
    box.editText = "ab";
    ASSERT_TRUE(box.Push());
    for (int key : {kA, GLFW_KEY_BACKSPACE, GLFW_KEY_RIGHT, GLFW_KEY_END})
        box.KeyboardCallback(key, 0, "");
    EXPECT_EQ(box.editText, "ab");
    EXPECT_EQ(box.cursor, 1);
}

// ---- Forms and choices ------------------------------------------------------

TEST_F(TextInputTest, FormEntriesWrapAndKeepTheirTypedText)
{
    // Leaving an entry writes the edit text back to its value, then loads the new entry with the
    // cursor and textLength at its end ("333" gives 3 and 3).
    CTextInput box;
    openForm(box);
    type(box, "A");  // entry 0 becomes "1A"
    box.KeyboardCallback(GLFW_KEY_UP, 0, "");  // from the first to the last
    EXPECT_EQ(box.selectedEntry, 2);
    EXPECT_EQ(box.entryValues[0], "1A");
    EXPECT_EQ(box.editText, "333");
    EXPECT_EQ(box.cursor, 3);
    EXPECT_EQ(box.textLength, 3);

    box.KeyboardCallback(GLFW_KEY_TAB, 0, "");  // from the last to the first
    EXPECT_EQ(box.selectedEntry, 0);
    EXPECT_EQ(box.editText, "1A");

    box.KeyboardCallback(GLFW_KEY_DOWN, 0, "");
    EXPECT_EQ(box.selectedEntry, 1);
    // Shift+Tab moves back one entry, and keyShiftedTab with Shift does the same, wrapping from 0
    // to 2.
    box.KeyboardCallback(GLFW_KEY_TAB, kShift, "");
    EXPECT_EQ(box.selectedEntry, 0);
    box.KeyboardCallback(CTextInput::keyShiftedTab, kShift, "");
    EXPECT_EQ(box.selectedEntry, 2);

    type(box, "B");  // entry 2, still in the edit text only
    EXPECT_EQ(box.entryValues[2], "333");
    // Enter first writes the edit text of entry 2 back, then calls onForm with an empty button
    // name; a true return closes the form and pops it.
    box.KeyboardCallback(GLFW_KEY_ENTER, 0, "");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].button, "");
    EXPECT_EQ(calls[0].labels, (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(calls[0].values, (std::vector<std::string>{"1A", "22", "333B"}));
    EXPECT_EQ(calls[0].userData, &calls);
    EXPECT_EQ(currentTextInput, nullptr);
    EXPECT_EQ(openTextInputs, 0);
}

// With the selected entry out of range, SelectEntry writes nothing back (so "lost" is dropped)
// and, the target being out of range too, loads an empty edit text.
TEST_F(TextInputTest, OutOfRangeEntriesSkipTheWriteBack)
{
    CTextInput box;
    openForm(box);
    box.selectedEntry = 7;
    box.editText = "lost";
    box.SelectEntry(9, 7);
    EXPECT_EQ(box.editText, "");
    EXPECT_EQ(box.entryValues, (std::vector<std::string>{"1", "22", "333"}));
    box.KeyboardCallback(GLFW_KEY_ENTER, 0, "");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].values, (std::vector<std::string>{"1", "22", "333"}));
}

// Entry 1 gets a list of choices. Moving onto it still loads the stored "22"; the edit text is
// then set by hand to the first choice, so that stepping starts from "X".
TEST_F(TextInputTest, ChoicesCycleAndAreNotTypedInto)
{
    CTextInput box;
    openForm(box);
    box.choices[1] = {"X", "Y", "Z"};
    box.KeyboardCallback(GLFW_KEY_DOWN, 0, "");
    EXPECT_EQ(box.editText, "22");  // the stored value until a choice is stepped
    box.editText = "X";
    const int cursorBefore = box.cursor;

    const char* rightward[] = {"Y", "Z", "X"};
    // Right steps forward through the choices and wraps from the last back to the first;
    // choiceIndex keeps the position, and the cursor does not move.
    for (const char* want : rightward) {
        box.KeyboardCallback(GLFW_KEY_RIGHT, 0, "");
        EXPECT_EQ(box.editText, want);
    }
    box.KeyboardCallback(GLFW_KEY_LEFT, 0, "");
    EXPECT_EQ(box.editText, "Z");
    EXPECT_EQ(box.choiceIndex[1], 2);
    EXPECT_EQ(box.cursor, cursorBefore);

    // Typing and deleting are ignored on an entry that has choices.
    for (int key : {kA, GLFW_KEY_BACKSPACE, GLFW_KEY_DELETE})
        box.KeyboardCallback(key, 0, "");
    EXPECT_EQ(box.editText, "Z");

    // Leaving the entry writes the chosen value back, as typed text is.
    box.KeyboardCallback(GLFW_KEY_DOWN, 0, "");
    EXPECT_EQ(box.entryValues[1], "Z");
}

// ---- Completion ----------------------------------------------------------

TEST_F(TextInputTest, FieldCallbackGetsTheTextAndDecidesOnClosing)
{
    CTextInput box;
    std::vector<std::pair<std::string, std::string>> seen;
    bool close = false;
    int user = 0;
    box.userData = &user;
    // onText gets the button name, the text and userData; its return value decides whether the box
    // closes.
    box.onText = [&](std::string button, std::string text, void* data) {
        seen.emplace_back(button, text);
        EXPECT_EQ(data, &user);
        return close;
    };
    openField(box, "abc", 3);
    box.lines = {"stale"};
    // Enter stores the text in value and clears the message lines before calling back. The third
    // argument to KeyboardCallback becomes the button name ("" here, "OK" on the second Enter).
    box.KeyboardCallback(GLFW_KEY_ENTER, 0, "");
    EXPECT_EQ(box.value, "abc");
    EXPECT_TRUE(box.lines.empty());
    EXPECT_EQ(currentTextInput, &box);  // false keeps it open
    type(box, "D");
    close = true;
    box.KeyboardCallback(GLFW_KEY_ENTER, 0, "OK");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<std::string, std::string>{"", "abc"}));
    EXPECT_EQ(seen[1], (std::pair<std::string, std::string>{"OK", "abcD"}));
    EXPECT_EQ(currentTextInput, nullptr);
}

TEST_F(TextInputTest, WithoutCallbacksEnterAndEscapeClose)
{
    // Every type from 0 to 3, with no callback set, closes on both Enter and Escape and leaves the
    // stack empty.
    for (int t : {0, 1, 2, 3}) {
        for (int key : {GLFW_KEY_ENTER, GLFW_KEY_ESCAPE}) {
            reset();
            CTextInput box;
            box.type = t;
            box.entryLabels = {"L"};
            box.entryValues = {"v"};
            ASSERT_TRUE(box.Push());
            box.KeyboardCallback(key, 0, "");
            EXPECT_EQ(currentTextInput, nullptr) << "type " << t << " key " << key;
            EXPECT_EQ(openTextInputs, 0);
        }
    }
}

// Escape closes the form without calling onForm.
TEST_F(TextInputTest, EscapeSkipsTheCallback)
{
    CTextInput box;
    openForm(box);
    box.KeyboardCallback(GLFW_KEY_ESCAPE, 0, "");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(currentTextInput, nullptr);
}

// A form refused by its callback keeps both the written-back value and the edit text, so the user
// can keep typing where they were.
TEST_F(TextInputTest, RefusedFormStaysOpenWithItsContent)
{
    CTextInput box;
    openForm(box, false);
    type(box, "9");
    box.KeyboardCallback(GLFW_KEY_ENTER, 0, "");
    EXPECT_EQ(currentTextInput, &box);
    EXPECT_EQ(openTextInputs, 1);
    EXPECT_EQ(box.entryValues[0], "19");
    EXPECT_EQ(box.editText, "19");
}

// Refuse writes back the row being edited, selects the refused row, loads its value and records
// the row and the message.
TEST_F(TextInputTest, ARefusedEntryIsSelectedAndMarkedUntilItIsEdited)
{
    CTextInput box;
    openForm(box, false);
    type(box, "9");
    box.Refuse(2, "\"Three\" is not a number");
    EXPECT_EQ(box.entryValues[0], "19") << "the edit of the row left is kept";
    EXPECT_EQ(box.selectedEntry, 2);
    EXPECT_EQ(box.editText, "333");
    EXPECT_EQ(box.refusedEntry, 2);
    EXPECT_EQ(box.refusal, "\"Three\" is not a number");

    // Editing another row leaves the mark alone; the first edit of the marked row (Backspace on
    // entry 2) clears both refusedEntry and refusal.
    box.KeyboardCallback(GLFW_KEY_UP, 0, "");
    type(box, "5");  // another row: the mark stays
    EXPECT_EQ(box.refusedEntry, 2);
    box.KeyboardCallback(GLFW_KEY_DOWN, 0, "");
    box.KeyboardCallback(GLFW_KEY_BACKSPACE, 0, "");
    EXPECT_EQ(box.refusedEntry, -1);
    EXPECT_EQ(box.refusal, "");

    // Each completion judges afresh; a callback that refuses nothing
    // leaves no mark behind.
    box.Refuse(0, "no");
    // Enter clears any mark before calling back, so a callback that refuses nothing leaves none.
    box.KeyboardCallback(GLFW_KEY_ENTER, 0, "");
    EXPECT_EQ(box.refusedEntry, -1);
    EXPECT_EQ(box.refusal, "");
    // An index with no entry sets no mark, and Reset clears a mark that was set.
    box.Refuse(7, "no such entry");
    EXPECT_EQ(box.refusedEntry, -1);
    box.Refuse(1, "no");
    box.Reset(nullptr, 3, "Again");
    EXPECT_EQ(box.refusedEntry, -1);
    EXPECT_EQ(box.refusal, "");
}

// ---- Buttons and clicks -----------------------------------------------------

TEST_F(TextInputTest, ButtonRectanglesHangFromTheButtonRow)
{
    // At line height 15, each face spans 100 pixels wide (inclusive corners 160 to 259) and 23
    // rows high (170 to 192). The second button starts 120 pixels after the first, which is 1.2
    // times buttonWidth.
    CTextInput box;
    box.x = 100.5f;  // clear of float rounding at the integer edges
    box.y = 50.0f;
    box.boxWidth = 300.0f;
    box.buttonWidth = 100.0f;
    box.buttonRowY = 200.0f;
    box.buttons = {"OK", "Cancel"};
    int x0, y0, x1, y1;
    box.GetButtonRect(0, x0, y0, x1, y1);
    // The face: 100 whole pixels wide, 1.5 x 15 = 22.5 rounded to 23 high.
    EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), (std::vector<int>{160, 170, 259, 192}));
    box.GetButtonRect(1, x0, y0, x1, y1);
    EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), (std::vector<int>{280, 170, 379, 192}));

    // Even with a negative width the corners come back ordered, x0 no greater than x1.
    box.buttonWidth = -10.0f;  // corners come back ordered
    box.GetButtonRect(1, x0, y0, x1, y1);
    EXPECT_LE(x0, x1);
}

// Same geometry as the previous test: OK covers 160..259 and Cancel 280..379, each from y 170 to
// 192.
TEST_F(TextInputTest, ClicksPressTheButtonUnderThePointer)
{
    CTextInput box;
    openForm(box);
    box.x = 100.5f;
    box.y = 50.0f;
    box.boxWidth = 300.0f;
    box.buttonWidth = 100.0f;
    box.buttonRowY = 200.0f;
    box.buttons = {"OK", "Cancel"};

    // Clicks in the gap or outside either face press nothing and leave the box open.
    GlutMenu::textbox::click(270, 180);  // between the buttons
    GlutMenu::textbox::click(150, 180);  // left of the first
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(GlutMenu::textbox::isOpen());

    // Both corners are inclusive: (379, 192) is inside Cancel, while one pixel past it in x or y
    // is outside.
    GlutMenu::textbox::click(380, 192);  // just right of Cancel
    GlutMenu::textbox::click(379, 193);  // just below it
    EXPECT_TRUE(calls.empty());
    GlutMenu::textbox::click(379, 192);  // the far corner is inside
    // The click calls onForm with the button's label; the callback returns true, so the form
    // closes.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].button, "Cancel");
    EXPECT_FALSE(GlutMenu::textbox::isOpen());

    // The box keeps its geometry when it is pushed again; clicking after an entry change still
    // finds OK at its top left corner.
    reset();
    calls.clear();
    openForm(box);
    GlutMenu::textbox::key(GLFW_KEY_DOWN, 0, "");
    GlutMenu::textbox::click(160, 170);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].button, "OK");
}

TEST_F(TextInputTest, ClicksAreScaledThroughTheBoxWindow)
{
    // This test needs a real window, because the box converts a click through its window's size.
    if (!toolkittest::glWindow().ok())
        ZENTROP_WINDOW_TEST_CANNOT_RUN("no display");
    CTextInput box;
    box.type = 2;
    box.lines = {"line"};
    box.window = toolkittest::glWindow().window();
    box.x = 100.5f;
    box.boxWidth = 300.0f;
    box.buttonWidth = 100.0f;
    box.buttonRowY = 200.0f;
    box.buttons = {"OK", "Cancel"};
    ASSERT_TRUE(box.Push());
    // Widget space half the framebuffer: window pixels are twice as large.
    screenWidth = toolkittest::windowWidth / 2.0f;
    screenHeight = toolkittest::windowHeight / 2.0f;
    // (200, 180) would fall on OK if read as widget coordinates; halved to (100, 90) it misses
    // both buttons, so the box stays open.
    GlutMenu::textbox::click(200, 180);  // widget (100, 90); OK if taken unscaled
    EXPECT_EQ(currentTextInput, &box);
    // (600, 360) halves to (300, 180), inside Cancel (280..379 by 170..192). With no callback set,
    // the box closes and clears its lines.
    GlutMenu::textbox::click(2 * 300, 2 * 180);  // widget (300, 180): Cancel
    EXPECT_EQ(currentTextInput, nullptr);
    EXPECT_TRUE(box.lines.empty());
}

// ---- The stack ----------------------------------------------------------------

TEST(TextInputRows, WhatABoxShowsWhenTheWindowIsTooShort)
{
    // Rows below the fixed part: (540 - 138) / 46 = 8.7, taken down to 8. When the fixed part does
    // not fit, or the row height is zero, the result is 0.
    EXPECT_EQ(rowsThatFit(540.0f, 3 * 46.0f, 46.0f), 8);
    EXPECT_EQ(rowsThatFit(100.0f, 138.0f, 46.0f), 0);  // not even the title and buttons
    EXPECT_EQ(rowsThatFit(540.0f, 0.0f, 0.0f), 0);

    // The wheel: whole rows, at least one for any turn, never past the view.
    const struct {
        double offset;
        int rows;
    } wheel[] = {{0.0, 0}, {std::nan(""), 0}, {0.25, 1}, {-0.25, -1}, {3.0, 3}, {-100.0, -11}};
    // NaN gives 0; a fraction rounds away from zero to one row; a large turn is clamped to the
    // view size (-100 gives -11).
    for (const auto& w : wheel)
        EXPECT_EQ(wheelRows(w.offset, 11), w.rows) << w.offset;

    struct Case {
        int selected, previousFirst, count, total, first;
    };
    // Case (6, 0, 5, 9): a five-row view ending at row 6 starts at 6 - 5 + 1 = 2. Case (5, 7, 3,
    // 9): first 7 is pulled back to 9 - 3 = 6, then up to 5 so row 5 is shown.
    const Case cases[] = {
        {0, 0, 5, 9, 0},
        {6, 0, 5, 9, 2},   // below the view: the view moves down just enough
        {3, 2, 5, 9, 2},   // already shown: the view stays
        {1, 2, 5, 9, 1},   // above the view: it moves up just enough
        {8, 4, 9, 9, 0},   // room for all: from the first
        {5, 7, 3, 9, 5},   // a view past the end is pulled back first
        {-1, 3, 5, 9, 0},  // no entry selected: the view stays in range
        {20, 0, 1, 30, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " from " << c.previousFirst);
        EXPECT_EQ(firstShownRow(c.selected, c.previousFirst, c.count, c.total), c.first);
    }
}

TEST_F(TextInputTest, StackedBoxesCloseBackToTheLowerOne)
{
    CTextInput lower, upper;
    lower.type = 2;
    upper.type = 2;
    // Push links the new top to the box below it through previous and counts it in openTextInputs.
    ASSERT_TRUE(lower.Push());
    ASSERT_TRUE(upper.Push());
    EXPECT_EQ(upper.previous, &lower);
    EXPECT_EQ(openTextInputs, 2);
    EXPECT_FALSE(lower.Push()) << "a box already on the stack is not pushed again";
    EXPECT_FALSE(upper.Push());
    EXPECT_EQ(openTextInputs, 2);

    // GlutMenu::textbox::key acts on the top box only. A type 2 box with no callback closes on
    // Enter, leaving the lower box current.
    GlutMenu::textbox::key(GLFW_KEY_ENTER, 0, "");
    EXPECT_EQ(currentTextInput, &lower);
    EXPECT_EQ(openTextInputs, 1);
    GlutMenu::textbox::key(GLFW_KEY_ESCAPE, 0, "");
    EXPECT_EQ(currentTextInput, nullptr);
    EXPECT_EQ(openTextInputs, 0);
    EXPECT_FALSE(GlutMenu::textbox::isOpen());
    // A box taken off the stack can be pushed again.
    EXPECT_TRUE(lower.Push()) << "a closed box opens again";
}

TEST_F(TextInputTest, ACallbackThatOpensAnotherBoxKeepsItOnTop)
{
    CTextInput form, message;
    message.type = 2;
    openForm(form);
    // The callback opens a message box while the form is completing.
    form.onForm = [&](std::string, std::vector<std::string>, std::vector<std::string>, void*) {
        message.Push();
        return true;
    };
    form.KeyboardCallback(GLFW_KEY_ENTER, 0, "");
    // The message box has no previous box, so the form was already off the stack when the callback
    // ran, and the form's closing leaves the new box on top.
    EXPECT_EQ(currentTextInput, &message);
    EXPECT_EQ(message.previous, nullptr);
    EXPECT_EQ(openTextInputs, 1);
}

TEST_F(TextInputTest, TheMenuBarRoutesEverythingToTheOpenBox)
{
    // The menu tree is built after the form opens; building it loads the real font and changes
    // lineHeight.
    menutest::MenuTree menus;
    CTextInput box;
    openForm(box);
    box.x = 100.5f;
    box.boxWidth = 300.0f;
    box.buttonWidth = 100.0f;
    box.buttonRowY = 200.0f;
    box.buttons = {"OK", "Cancel"};

    // While a box is open, the bar hands keys and clicks to it and reports them as handled.
    EXPECT_TRUE(menus.key(GLFW_KEY_DOWN));  // a form key, not a menu key
    EXPECT_EQ(box.selectedEntry, 1);
    EXPECT_TRUE(menus.click(menutest::itemCentre(menus.bar, 0)));  // "File" stays shut
    EXPECT_FALSE(menus.bar.subMenuOpen);
    int x0, y0, x1, y1;
    box.GetButtonRect(1, x0, y0, x1, y1);  // the menus loaded the font: lineHeight moved
    // A press on a button is swallowed without pressing it; the button acts only on the full
    // click.
    EXPECT_TRUE(menus.bar.MouseCallback(0, 1, x0 + 1, y0 + 1)) << "a press is swallowed";
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(menus.click({x0 + 1, y0 + 1}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].button, "Cancel");
    EXPECT_TRUE(menus.calls.empty()) << "no menu command ran";

    // Once the box has closed, Enter goes back to the menu bar.
    EXPECT_TRUE(menus.key(GLFW_KEY_ENTER));  // the box is gone: the bar opens "File"
    EXPECT_TRUE(menus.bar.subMenuOpen);
}

// ---- Measuring, centring and rescaling (real font) ----------------------------

class TextInputFontTest : public TextInputTest {
protected:
    // Measurements here need the real font; without a window and font the test cannot run.
    void SetUp() override
    {
        TextInputTest::SetUp();
        if (!toolkittest::prepareWidgetSpace())
            ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window or font");
    }

    // The font's own advance, the reference the widths below are checked against.
    static float advance(const std::string& s) { return font->Advance(s.c_str()); }
};

TEST_F(TextInputFontTest, MeasureByType)
{
    // Type 1: the label is measured with its colon, and the field is maxLength capital H's wide.
    CTextInput box;
    box.type = 1;
    box.label = "Name";
    box.maxLength = 10;
    box.Measure();
    EXPECT_FLOAT_EQ(box.labelWidth, advance("Name:"));
    EXPECT_FLOAT_EQ(box.fieldWidth, 10 * advance("H"));
    EXPECT_FLOAT_EQ(box.boxWidth, box.labelWidth + box.fieldWidth);

    // Type 2: the widest line plus 4 pixels, with no field; no lines at all gives only the 4.
    box.type = 2;
    box.lines = {"short", "a much longer line", ""};
    box.Measure();
    EXPECT_FLOAT_EQ(box.labelWidth, advance("a much longer line"));
    EXPECT_FLOAT_EQ(box.fieldWidth, 0.0f);
    EXPECT_FLOAT_EQ(box.boxWidth, box.labelWidth + 4.0f);
    box.lines.clear();
    box.Measure();
    EXPECT_FLOAT_EQ(box.boxWidth, 4.0f);

    // Type 3: the widest label plus the width of one colon, and a field of maxLength H's.
    box.type = 3;
    box.maxLength = 40;
    box.entryLabels = {"Cx", "Maximum size squared"};
    box.Measure();
    EXPECT_FLOAT_EQ(box.labelWidth, advance("Maximum size squared") + advance(":"));
    EXPECT_FLOAT_EQ(box.fieldWidth, 40 * advance("H"));
}

TEST_F(TextInputFontTest, CentreUsesTheFramebufferAndStaysOnThroughMeasure)
{
    CTextInput box;
    box.window = toolkittest::glWindow().window();
    box.type = 3;
    box.maxLength = 40;
    box.entryLabels = {"A", "B", "C"};
    box.entryValues = {"", "", ""};
    box.Measure();
    EXPECT_FALSE(box.centred);
    // Centre uses the window's framebuffer, halves both sizes with shifts and sets the centred
    // flag.
    box.Centre();
    EXPECT_TRUE(box.centred);
    const int w = static_cast<int>(box.labelWidth + box.fieldWidth);
    // Expected box height in widget units: four line heights truncated to an int, divided by
    // scaleY, then truncated again.
    const int hs = static_cast<int>(static_cast<float>(static_cast<int>(lineHeight * 4.0f)) / scaleY);
    EXPECT_EQ(box.x, static_cast<float>((toolkittest::windowWidth >> 1) - (w >> 1)));
    EXPECT_EQ(box.y, static_cast<float>((toolkittest::windowHeight >> 1) - (hs >> 1)));

    box.x = box.y = 0.0f;
    // Because the centred flag is set, Measure places the box back at the centre, overriding the
    // zeroed position.
    box.Measure();  // still centred
    EXPECT_EQ(box.x, static_cast<float>((toolkittest::windowWidth >> 1) - (w >> 1)));
}

TEST_F(TextInputFontTest, OkCancelButtonsFitTheWiderLabelAndWidenTheBox)
{
    CTextInput box;
    box.boxWidth = 10.0f;
    // Each button is as wide as the wider label plus two I's. The box is widened to hold both
    // buttons with 1.2 spacing, and is never narrowed (5000 stays 5000).
    setOkCancelButtons(box);
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    const float want = std::max(advance("OK"), advance("Cancel")) + 2.0f * advance("I");
    EXPECT_FLOAT_EQ(box.buttonWidth, want);
    EXPECT_FLOAT_EQ(box.boxWidth, 2.0f * want * 1.2f);
    box.boxWidth = 5000.0f;
    setOkCancelButtons(box);
    EXPECT_FLOAT_EQ(box.boxWidth, 5000.0f);
}

TEST_F(TextInputFontTest, ResizeScalesTheStackBottomFirst)
{
    CTextInput plain, form;
    // A type 0 box is only scaled on resize; nothing in it is measured again.
    plain.type = 0;  // rescaled only
    plain.x = 10.0f;
    plain.y = 20.0f;
    plain.boxWidth = 30.0f;
    plain.buttonWidth = 40.0f;
    plain.buttonRowY = 50.0f;
    form.type = 3;
    form.maxLength = 40;
    form.x = 100.0f;
    form.y = 60.0f;
    form.buttonWidth = 70.0f;
    form.entryLabels = {"Name"};
    form.entryValues = {"v"};
    ASSERT_TRUE(plain.Push());
    ASSERT_TRUE(form.Push());

    // The new font for a doubled window, as the resize makes it.
    setWidgetSpace(2 * toolkittest::windowWidth, 2 * toolkittest::windowHeight);
    applyFontSize();
    testing::internal::CaptureStdout();
    // Called on the top box, the resize handles the lower box first, as the printed trace order
    // shows: plain, then form.
    currentTextInput->ReshapeCallback(2.0f, 2.0f);
    const std::string out = testing::internal::GetCapturedStdout();

    // Every stored coordinate and width of the plain box doubles.
    EXPECT_EQ((std::vector<float>{plain.x, plain.y, plain.boxWidth, plain.buttonWidth, plain.buttonRowY}),
              (std::vector<float>{20.0f, 40.0f, 60.0f, 80.0f, 100.0f}));
    // The form's position and button width double, but its box width is measured again with the
    // new font rather than scaled.
    EXPECT_EQ((std::vector<float>{form.x, form.y, form.buttonWidth}),
              (std::vector<float>{200.0f, 120.0f, 140.0f}));
    EXPECT_FLOAT_EQ(form.boxWidth, advance("Name") + advance(":") + 40 * advance("H"));
    EXPECT_EQ(out,
              "CTextInput::ReshapeCallback\nCTextInput::(x,y) 10, 20\nNew CTextInput::(x,y) 20, 40\n"
              "CTextInput::ReshapeCallback\nCTextInput::(x,y) 100, 60\nNew CTextInput::(x,y) 200, 120\n");
    // Restores the shared widget space and font for the tests that follow.
    toolkittest::prepareWidgetSpace();
}

// The font follows the height in short windows: a box opened in one keeps
// whole button labels when the window grows taller but not wider.
TEST_F(TextInputFontTest, ResizeSizesTheButtonsToTheNewFont)
{
    // A short, wide window; the font follows the height, so its buttons come out narrow.
    setWidgetSpace(1920, 150);
    applyFontSize();
    CTextInput box;
    box.type = 2;
    box.lines = {"line"};
    box.Measure();
    setOkCancelButtons(box);
    const float shortWidth = box.buttonWidth;
    ASSERT_TRUE(box.Push());

    setWidgetSpace(1920, 1080);
    applyFontSize();
    testing::internal::CaptureStdout();
    // The resize sizes the buttons again from the new font rather than scaling them by the x ratio
    // of 1.
    box.ReshapeCallback(1.0f, 1080.0f / 150.0f);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(box.buttonWidth, shortWidth);
    EXPECT_FLOAT_EQ(box.buttonWidth, advance("Cancel") + 2.0f * advance("I"));
    EXPECT_GE(box.boxWidth, 2.0f * 1.2f * box.buttonWidth);
    toolkittest::prepareWidgetSpace();
}

// Label, maxLength and cursor are set only to show that resizing a message box clears them.
TEST_F(TextInputFontTest, ResizeRecentresACentredMessageBox)
{
    CTextInput box;
    box.window = toolkittest::glWindow().window();
    box.type = 2;
    box.lines = {"first line", "second"};
    box.label = "gone";
    box.maxLength = 12;
    box.cursor = 3;
    box.Measure();
    box.Centre();
    const float cx = box.x, cy = box.y;
    ASSERT_TRUE(box.Push());
    testing::internal::CaptureStdout();
    // The box was centred, so after the resize it is centred again from the framebuffer rather
    // than scaled by 2.
    box.ReshapeCallback(2.0f, 2.0f);
    testing::internal::GetCapturedStdout();
    // The framebuffer did not change, so the box comes back to the same place.
    EXPECT_EQ(box.x, cx);
    EXPECT_EQ(box.y, cy);
    // The width is measured again from the lines: the widest plus 4.
    EXPECT_FLOAT_EQ(box.boxWidth, advance("first line") + 4.0f);
    EXPECT_EQ(box.label, "");
    EXPECT_EQ(box.maxLength, 0);
    EXPECT_EQ(box.cursor, 0);
}

}  // namespace
