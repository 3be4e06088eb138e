// Names are UTF-8: text boxes and menus count characters, not bytes, and no
// cut or invalid sequence reaches the font library. Run in the
// AddressSanitizer build too, which sees the library read past a string
// that ends inside a character.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <string>

#include "app/state.h"
#include "platform/utf8.h"
#include "toolkit/glut_menu.h"
#include "toolkit/glut_menu_detail.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"
#include "toolkit_gl.h"
#include "support/window_tests.h"

namespace {

const std::string e2 = "\xC3\xA9";              // é, 2 bytes
const std::string e3 = "\xE2\x82\xAC";          // €, 3 bytes
const std::string e4 = "\xF0\x9F\x98\x80";      // 😀, 4 bytes
const std::string bad = "\xFF";                 // never part of UTF-8
const std::string cut = "\xC3";                 // a lead byte without its follower

class NonAscii : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        if (!toolkittest::prepareWidgetSpace())
            ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window or font");
    }
    void TearDown() override { reset(); }
    static void reset()
    {
        currentTextInput = nullptr;
        openTextInputs = 0;
    }

    static void openField(CTextInput& box, const std::string& text, int cursor, int maxLength = 40)
    {
        box.type = 1;
        box.label = "Name";
        box.maxLength = maxLength;
        box.editText = text;
        box.cursor = cursor;
        box.textLength = utf8::length(text);
        box.x = 50.0f;
        box.y = 50.0f;
        box.Measure();
        setOkCancelButtons(box);
        ASSERT_TRUE(box.Push());
    }

    // Draws the box as the menus do; the font sees whatever the box shows.
    static void draw(CTextInput& box)
    {
        toolkittest::clearToBlack();
        beginWidgetSpace();
        box.Render();
        endWidgetSpace();
        glFinish();
    }
};

struct KeyCase {
    const char* what;
    std::string text;
    int cursor;
    int key;
    std::string wantText;
    int wantCursor;
};

TEST_F(NonAscii, EditingKeysMoveByCharacters)
{
    const KeyCase cases[] = {
        {"Left before a 2-byte end", "Caf" + e2, 4, GLFW_KEY_LEFT, "Caf" + e2, 3},
        {"typing before it keeps it whole", "Caf" + e2, 3, 'X', "CafX" + e2, 4},
        {"Backspace takes it whole", "Caf" + e2, 4, GLFW_KEY_BACKSPACE, "Caf", 3},
        {"Right over a 2-byte start", e2 + "a", 0, GLFW_KEY_RIGHT, e2 + "a", 1},
        {"Delete after a 2-byte start", e2 + "a", 1, GLFW_KEY_DELETE, "a", 0},
        {"Backspace on a 3-byte middle", "a" + e3 + "b", 2, GLFW_KEY_BACKSPACE, "ab", 1},
        {"typing after a 3-byte middle", "a" + e3 + "b", 2, 'X', "a" + e3 + "Xb", 3},
        {"End after a 4-byte end", "ab" + e4, 0, GLFW_KEY_END, "ab" + e4, 3},
        {"Right from a 4-byte end wraps", "ab" + e4, 3, GLFW_KEY_RIGHT, "ab" + e4, 0},
        {"Backspace on a 4-byte end", "ab" + e4, 3, GLFW_KEY_BACKSPACE, "ab", 2},
        {"typing after a 4-byte start", e4 + "x", 1, 'A', e4 + "Ax", 2},
        {"a past-the-end cursor appends", e3 + e3, 5, 'A', e3 + e3 + "A", 6},
        // Bytes that are not UTF-8 (from a file) are one character each and
        // stay as they are unless deleted.
        {"Backspace on an invalid byte", "a" + bad + "b", 2, GLFW_KEY_BACKSPACE, "ab", 1},
        {"typing beside an invalid byte", "a" + bad + "b", 3, 'X', "a" + bad + "bX", 4},
        {"typing before a cut end", "ab" + cut, 2, 'X', "abX" + cut, 3},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        CTextInput box;
        openField(box, c.text, c.cursor);
        draw(box);
        testing::internal::CaptureStdout();
        box.KeyboardCallback(c.key, 0, "");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(box.editText, c.wantText);
        EXPECT_EQ(box.cursor, c.wantCursor);
        EXPECT_EQ(box.textLength, utf8::length(c.wantText));
        if (utf8::isValid(c.text)) {
            EXPECT_TRUE(utf8::isValid(box.editText));
        }
        draw(box);
    }
}

TEST_F(NonAscii, FieldLimitCountsCharacters)
{
    // 39 two-byte characters: 78 bytes, yet room for one more character.
    std::string text;
    for (int i = 0; i < 39; ++i)
        text += e2;
    CTextInput box;
    openField(box, text, 39);
    testing::internal::CaptureStdout();
    box.KeyboardCallback('A', 0, "");
    box.KeyboardCallback('B', 0, "");  // full now: ignored
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(box.editText, text + "A");
    EXPECT_EQ(box.textLength, 40);
    EXPECT_EQ(out.find('\a'), std::string::npos);
    draw(box);
}

TEST_F(NonAscii, CutsAndWindowsNeverSplitACharacter)
{
    // The 40-character cut of a 39 x "a" + "é" name keeps the "é" whole; 41
    // "€" become 40.
    const std::string name = std::string(39, 'a') + e2;
    EXPECT_EQ(utf8::prefix(name, 40), name);
    std::string euros;
    for (int i = 0; i < 41; ++i)
        euros += e3;
    EXPECT_EQ(utf8::prefix(euros, 40), euros.substr(0, 120));

    // A menu label scrolled across multi-byte characters: 4 characters in 10
    // bytes, 3 shown.
    const std::string label = "a" + e2 + e3 + e4;
    struct Window {
        int offset;
        std::string shown;
    };
    const Window windows[] = {
        {0, "a" + e2 + e3}, {1, e2 + e3 + e4}, {2, e3 + e4 + "a"}, {3, e4 + "a" + e2}, {4, "a" + e2 + e3},
    };
    for (const Window& w : windows)
        EXPECT_EQ(GlutMenu::detail::visibleLabel(label, 3, w.offset), w.shown) << w.offset;
    // Four characters fit a window of four, however many bytes they take.
    EXPECT_EQ(GlutMenu::detail::visibleLabel(e4 + e4 + e4 + e4, 4, 7), e4 + e4 + e4 + e4);

    // Cutting to a width ends on a whole character.
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += e4 + e2;
    const std::string fitted = fitText(wide, 0.5f * textAdvance(wide));
    EXPECT_TRUE(utf8::isValid(fitted));
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
}

TEST_F(NonAscii, InvalidBytesAreMeasuredAndDrawnAsReplacementCharacters)
{
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(utf8::sanitized("ab" + cut), "ab" + replacement);
    EXPECT_EQ(utf8::sanitized("a" + bad + e2), "a" + replacement + e2);
    EXPECT_EQ(utf8::sanitized("\xC0\xAF"), replacement + replacement) << "overlong";
    EXPECT_EQ(utf8::sanitized("\xED\xA0\x80"), replacement + replacement + replacement) << "surrogate";
    EXPECT_EQ(utf8::length("ab" + cut), 3);
    EXPECT_FLOAT_EQ(textAdvance("ab" + cut), textAdvance("ab" + replacement));

    // A form whose values hold cut and invalid bytes, every row drawn.
    CTextInput box;
    box.type = 3;
    box.maxLength = 40;
    box.entryLabels = {"Name", "Other"};
    box.entryValues = {std::string(39, 'a') + cut, bad + "x"};
    box.editText = box.entryValues[0];
    box.cursor = 40;
    box.x = 50.0f;
    box.y = 50.0f;
    box.Measure();
    setOkCancelButtons(box);
    ASSERT_TRUE(box.Push());
    draw(box);
    box.lines = {"line " + cut};
    draw(box);
    // The box keeps the bytes it was given.
    EXPECT_EQ(box.entryValues[1], bad + "x");
}

}  // namespace
