// Text boxes drawn in a real window (Xvfb + Mesa), checked with glReadPixels:
// background, title bar, body kind, caret and its blinking, buttons, and the
// order of stacked boxes.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/state.h"
#include "toolkit/glut_menu.h"
#include "toolkit/box_heights.h"
#include "toolkit/glut_menu_textbox.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"
#include "toolkit_gl.h"
#include "support/window_tests.h"

namespace {

using toolkittest::windowHeight;
using toolkittest::windowWidth;

struct Rgb {
    int r, g, b;
};

using Image = std::vector<unsigned char>;

class TextInputRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        currentTextInput = nullptr;
        openTextInputs = 0;
        if (!toolkittest::prepareWidgetSpace())
            ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window or font");
    }
    void TearDown() override
    {
        currentTextInput = nullptr;
        openTextInputs = 0;
    }

    // Draws `box` (and the boxes below it) as the menu drawing does, in the
    // top `height` rows of the window (a window that short, for a widget
    // space of that height).
    static Image draw(CTextInput& box, int height = windowHeight)
    {
        glViewport(0, windowHeight - height, windowWidth, height);
        toolkittest::clearToBlack();
        beginWidgetSpace();
        glLineWidth(3.0f);
        box.Render();
        endWidgetSpace();
        glFinish();
        Image rgb(static_cast<std::size_t>(windowWidth) * windowHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // Pixel (x, y) with y counted from the top; black outside the window,
    // where nothing can be drawn.
    static Rgb at(const Image& img, int x, int y)
    {
        if (x < 0 || y < 0 || x >= windowWidth || y >= windowHeight)
            return {0, 0, 0};
        const std::size_t i = (static_cast<std::size_t>(windowHeight - 1 - y) * windowWidth + x) * 3;
        return {img[i], img[i + 1], img[i + 2]};
    }

    static bool white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
    // The default background: blue at alpha 0.7 over black.
    static bool boxBlue(Rgb c) { return c.r < 40 && c.g < 40 && c.b > 150 && c.b < 210; }

    // Columns in rows [y0, y1] where the two images differ.
    static std::vector<int> differingColumns(const Image& a, const Image& b, int y0, int y1)
    {
        std::vector<int> cols;
        for (int x = 0; x < windowWidth; ++x)
            for (int y = y0; y <= y1; ++y) {
                const Rgb p = at(a, x, y), q = at(b, x, y);
                if (p.r != q.r || p.g != q.g || p.b != q.b) {
                    cols.push_back(x);
                    break;
                }
            }
        return cols;
    }

    static float lh() { return font->LineHeight() / 1.5f; }

    // A form as the dialogs open one: three entries, OK and Cancel.
    static void makeForm(CTextInput& box)
    {
        box.type = 3;
        box.title = "Form";
        box.maxLength = 20;
        box.entryLabels = {"Alpha", "Beta", "Gamma"};
        box.entryValues = {"abc", "de", "f"};
        box.selectedEntry = 0;
        box.editText = "abc";
        box.cursor = 3;
        box.x = 100.0f;
        box.y = 100.0f;
        box.Measure();
        setOkCancelButtons(box);
        box.restartBlink = true;
    }

    // A message box as System Information opens one, at (100, 100).
    static void makeMessage(CTextInput& box, const std::vector<std::string>& lines)
    {
        box.type = 2;
        box.title = "System Information";
        box.x = 100.0f;
        box.y = 100.0f;
        box.lines = lines;
        box.Measure();
        setOkCancelButtons(box);
    }

    // Top row of the box's title bar (the first white pixel from the top in
    // its left column); -1 when there is none.
    static int titleBarTop(const Image& img, const CTextInput& box)
    {
        for (int y = 0; y < windowHeight; ++y)
            if (white(at(img, static_cast<int>(box.x) + 1, y)))
                return y;
        return -1;
    }

    // Freezes the caret in the given phase.
    static void holdCaret(CTextInput& box, bool shown)
    {
        box.restartBlink = false;
        box.cursorVisible = shown;
        box.blinkMs = 1000000;
        box.lastBlink = 0x3fffffffffffffff;
    }
};

TEST_F(TextInputRender, FormBoxBackgroundTitleBarAndButtonRow)
{
    CTextInput box;
    makeForm(box);
    const Image img = draw(box);

    const float r = lh() + 2.0f;
    EXPECT_FLOAT_EQ(box.buttonRowY, 100.0f + box.padY + 6.0f * r);
    // Title bar across the top, the background below it down to the button row.
    EXPECT_TRUE(white(at(img, 102, 101)));
    EXPECT_TRUE(white(at(img, static_cast<int>(100 + box.boxWidth) - 2, 101)));
    EXPECT_TRUE(boxBlue(at(img, static_cast<int>(100 + box.boxWidth) - 3,
                           static_cast<int>(box.buttonRowY) - 2)));
    EXPECT_FALSE(boxBlue(at(img, static_cast<int>(100 + box.boxWidth) + 3, 150)));
    EXPECT_FALSE(boxBlue(at(img, 120, static_cast<int>(box.buttonRowY) + 40)));

    // Button faces at their rectangles, in text colour.
    for (int n = 0; n < 2; ++n) {
        int x0, y0, x1, y1;
        box.GetButtonRect(n, x0, y0, x1, y1);
        EXPECT_TRUE(white(at(img, x0 + 2, y0 + 2))) << n;
        EXPECT_TRUE(white(at(img, x1 - 2, y0 + 2))) << n;
    }
}

TEST_F(TextInputRender, ButtonsTakeClicksOnTheirWholeDrawnFaceAndNowhereElse)
{
    CTextInput box;
    makeForm(box);
    std::vector<std::string> pressed;
    box.onForm = [&pressed](std::string button, std::vector<std::string>,
                            std::vector<std::string>, void*) {
        pressed.push_back(button);
        return false;  // stays open for the next click
    };
    ASSERT_TRUE(box.Push());
    const Image img = draw(box);

    for (int n = 0; n < 2; ++n) {
        int x0, y0, x1, y1;
        box.GetButtonRect(n, x0, y0, x1, y1);
        const int midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
        struct Point {
            int x, y;
            bool onFace;
        };
        // 2 pixels inside and outside each edge of the face (clear of the
        // centred label).
        const Point points[] = {{x0 + 2, midY, true},  {x1 - 2, midY, true},
                                {midX, y0 + 2, true},  {midX, y1 - 2, true},
                                {x0 - 2, midY, false}, {x1 + 2, midY, false},
                                {midX, y0 - 2, false}, {midX, y1 + 2, false}};
        for (const Point& p : points) {
            SCOPED_TRACE(testing::Message() << "button " << n << " at " << p.x << "," << p.y);
            EXPECT_EQ(white(at(img, p.x, p.y)), p.onFace);
            pressed.clear();
            GlutMenu::textbox::click(p.x, p.y);
            EXPECT_EQ(pressed, p.onFace ? std::vector<std::string>{box.buttons[n]}
                                        : std::vector<std::string>{});
        }
    }
}

TEST_F(TextInputRender, ButtonLabelsAreWholeAndCentred)
{
    CTextInput box;
    makeForm(box);
    const Image img = draw(box);
    const char* labels[] = {"OK", "Cancel"};
    for (int n = 0; n < 2; ++n) {
        int x0, y0, x1, y1;
        box.GetButtonRect(n, x0, y0, x1, y1);
        // Label ink is the background colour on the white face.
        int left = windowWidth, right = -1;
        for (int y = y0; y < y0 + static_cast<int>(1.5f * lineHeight); ++y)
            for (int x = x0; x < x0 + static_cast<int>(box.buttonWidth); ++x) {
                const Rgb c = at(img, x, y);
                if (c.b > 150 && c.r < 120) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_LE(left, right) << labels[n];
        const float w = font->Advance(labels[n]);
        EXPECT_GT(right - left + 1, 0.75f * w) << labels[n] << " drawn whole";
        const float faceCentre = static_cast<float>(x0) + box.buttonWidth / 2.0f;
        EXPECT_NEAR((left + right) / 2.0f, faceCentre, 3.0f) << labels[n];
    }
}

TEST_F(TextInputRender, CaretStandsAtTheCursorInTheSelectedEntry)
{
    CTextInput box;
    makeForm(box);
    const float r = lh() + 2.0f;
    const int top = static_cast<int>(100.0f + r + 2.0f);
    const int bottom = static_cast<int>(100.0f + r + 2.0f + lh() + 2.0f);

    for (int cursor : {0, 3}) {
        box.cursor = cursor;
        holdCaret(box, true);
        const Image shown = draw(box);
        holdCaret(box, false);
        const Image hidden = draw(box);
        const std::vector<int> cols = differingColumns(shown, hidden, top + 3, bottom - 3);
        ASSERT_FALSE(cols.empty()) << "cursor " << cursor;
        const int want = 100 + static_cast<int>(box.labelWidth) +
                         (cursor ? static_cast<int>(font->Advance("abc")) : 0);
        EXPECT_NEAR(cols.front(), want, 2) << "cursor " << cursor;
        EXPECT_LE(cols.back() - cols.front(), 3) << "one thin line";
    }
}

TEST_F(TextInputRender, CaretBlinksInHalfSecondPhases)
{
    CTextInput box;
    makeForm(box);
    box.cursorVisible = false;
    draw(box);  // the restart shows the caret at once
    EXPECT_TRUE(box.cursorVisible);
    EXPECT_FALSE(box.restartBlink);
    const std::int64_t started = box.lastBlink;

    draw(box);  // well within 500 ms
    EXPECT_TRUE(box.cursorVisible);
    EXPECT_EQ(box.lastBlink, started);

    box.lastBlink -= 500 * 1000000LL;
    draw(box);
    EXPECT_FALSE(box.cursorVisible);
    box.lastBlink -= 500 * 1000000LL;
    draw(box);
    EXPECT_TRUE(box.cursorVisible);
}

TEST_F(TextInputRender, ChoicesShowBracketsAndNoCaret)
{
    CTextInput box;
    makeForm(box);
    box.choices[0] = {"X", "Y"};
    box.editText = box.choices[0].front();
    box.cursor = 0;
    const float r = lh() + 2.0f;
    const int top = static_cast<int>(100.0f + r + 2.0f);
    holdCaret(box, true);
    const Image shown = draw(box);
    holdCaret(box, false);
    EXPECT_TRUE(differingColumns(shown, draw(box), top, top + static_cast<int>(lh())).empty());

    // "<X>" is wider than "X".
    auto inkRight = [&](const Image& img) {
        int right = -1;
        for (int y = top + 2; y < top + static_cast<int>(lh()); ++y)
            for (int x = 100 + static_cast<int>(box.labelWidth) + 3; x < 100 + static_cast<int>(box.boxWidth) - 3; ++x)
                if (white(at(img, x, y)))
                    right = std::max(right, x);
        return right;
    };
    const int withChoices = inkRight(shown);
    box.choices.clear();
    const int plain = inkRight(draw(box));
    EXPECT_GT(withChoices, plain + static_cast<int>(font->Advance(">")) / 2);
}

// An entry whose value was cut to fit ends in "...", selected or not; the
// other entries are drawn as before.
TEST_F(TextInputRender, CutEntriesEndInAMark)
{
    CTextInput box;
    makeForm(box);
    holdCaret(box, false);
    const float r = lh() + 2.0f;
    const auto band = [&](int i) {
        const int top = static_cast<int>(box.y + static_cast<float>(i + 1) * r) + 3;
        return std::make_pair(top, static_cast<int>(box.y + static_cast<float>(i + 2) * r));
    };
    const Image plain = draw(box);
    box.cutEntries = {0, 1};
    const Image marked = draw(box);

    // The mark follows the text, in the selected entry's frame and in a row.
    const float fieldX = box.x + box.labelWidth;
    const struct {
        int entry;
        const char* text;
    } rows[] = {{0, "abc"}, {1, "de"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::vector<int> cols =
            differingColumns(plain, marked, band(row.entry).first, band(row.entry).second);
        ASSERT_FALSE(cols.empty());
        EXPECT_GE(cols.front(), static_cast<int>(fieldX + textAdvance(row.text)) - 1);
        EXPECT_GE(cols.back() - cols.front(), static_cast<int>(0.5f * textAdvance("...")));
    }
    EXPECT_TRUE(differingColumns(plain, marked, band(2).first, band(2).second).empty());
}

TEST_F(TextInputRender, LinesMakeAMessageBoxWhateverTheType)
{
    CTextInput box;
    makeForm(box);  // type 3 with entries...
    box.lines = {"one", "two"};  // ...but lines win
    draw(box);
    EXPECT_FLOAT_EQ(box.buttonRowY, 100.0f + 5.0f * (lh() + 4.0f));

    CTextInput field;
    field.type = 3;  // neither lines nor entries: a single field
    field.x = 50.0f;
    field.y = 60.0f;
    draw(field);
    EXPECT_FLOAT_EQ(field.buttonRowY, 60.0f + 5.0f * lh() + 2.0f * field.padY);
}

TEST_F(TextInputRender, FieldBoxDrawsItsFrameAndASteadyCaret)
{
    CTextInput box;
    box.type = 1;
    box.label = "Path";
    box.maxLength = 10;
    box.editText = "ab";
    box.cursor = 2;
    box.x = 100.0f;
    box.y = 100.0f;
    box.Measure();
    const Image img = draw(box);
    const int frameTop = static_cast<int>(100.0f + lh() + box.padY);
    const int right = static_cast<int>(100.0f + box.labelWidth + box.fieldWidth);
    EXPECT_TRUE(white(at(img, right, frameTop + 3)));
    // The caret is steady: drawn whatever the blink phase says.
    box.cursorVisible = false;
    const Image again = draw(box);
    const int caretX = static_cast<int>(100.0f + box.labelWidth + font->Advance("ab"));
    EXPECT_TRUE(white(at(again, caretX, frameTop + 4)) || white(at(again, caretX + 1, frameTop + 4)));
}

TEST_F(TextInputRender, TypedTextWiderThanTheFieldStaysInsideIt)
{
    // 40 wide letters are wider than the field of 40 times "H".
    CTextInput box;
    makeForm(box);
    box.maxLength = 40;
    box.entryValues = {std::string(40, 'W'), std::string(40, 'W'), "f"};
    box.editText = box.entryValues[0];
    box.cursor = 40;
    box.Measure();
    ASSERT_GT(font->Advance(box.editText.c_str()), box.fieldWidth);
    holdCaret(box, true);
    const float r = lh() + 2.0f;
    const int fieldRight = static_cast<int>(100.0f + box.labelWidth + box.fieldWidth);
    const int rowsFrom = static_cast<int>(100.0f + r) + 3;
    const int rowsTo = static_cast<int>(100.0f + 3.0f * r);  // the two W rows

    std::vector<int> starts;
    for (const int cursor : {40, 20, 0}) {
        SCOPED_TRACE(cursor);
        box.cursor = cursor;
        draw(box);
        const toolkittest::LitBox lit = toolkittest::litPixels(rowsFrom, rowsTo);
        ASSERT_FALSE(lit.empty());
        EXPECT_LE(lit.right, fieldRight + 2) << "nothing drawn right of the field";
        // The caret lies inside the field, after the shown characters before it.
        const int start = box.fieldStart;
        const float before = textAdvance(std::string(static_cast<std::size_t>(cursor - start), 'W'));
        EXPECT_LE(before, box.fieldWidth);
        starts.push_back(start);
    }
    // At the end the text's start is hidden; moving back inside the shown
    // part keeps the view; at 0 it shows the start again.
    EXPECT_GT(starts[0], 0);
    EXPECT_EQ(starts[1], starts[0]);
    EXPECT_EQ(starts[2], 0);
}

TEST_F(TextInputRender, MessageLinesWiderThanTheWindowAreCutAndTheButtonsStayIn)
{
    CTextInput box;
    box.type = 2;
    box.title = "System Information";
    box.x = 100.0f;
    box.y = 100.0f;
    box.lines = {"pthread-" + std::string(200, 'W'), "short"};
    box.Measure();
    setOkCancelButtons(box);
    EXPECT_LE(box.x + box.boxWidth, static_cast<float>(windowWidth));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    box.GetButtonRect(1, x0, y0, x1, y1);
    EXPECT_LT(x1, windowWidth) << "Cancel stays clickable";

    draw(box);
    const toolkittest::LitBox lit = toolkittest::litPixels();
    EXPECT_LE(lit.right, static_cast<int>(box.x + box.boxWidth));
    EXPECT_EQ(fitText(box.lines[0], box.boxWidth - 4.0f).substr(0, 8), "pthread-");
    EXPECT_LE(textAdvance(fitText(box.lines[0], box.boxWidth - 4.0f)), box.boxWidth - 4.0f);
}

// A box taller than the window keeps its title, the selected entry and its
// buttons in the window, and clicks land on the buttons as drawn.
TEST_F(TextInputRender, BoxesTallerThanTheWindowKeepTitleSelectionAndButtonsIn)
{
    CTextInput form;
    makeForm(form);
    form.y = 400.0f;
    form.entryLabels.clear();
    form.entryValues.clear();
    for (int i = 0; i < 40; ++i) {
        form.entryLabels.push_back("Row " + std::to_string(i));
        form.entryValues.push_back(std::to_string(i));
    }
    std::vector<std::string> pressed;
    form.onForm = [&pressed](std::string button, std::vector<std::string>, std::vector<std::string>,
                             void*) {
        pressed.push_back(button);
        return false;
    };
    ASSERT_TRUE(form.Push());
    const float r = lh() + 2.0f;
    const int frameX = static_cast<int>(form.x + form.labelWidth + form.fieldWidth);

    for (int selected : {0, 25, 39, 3}) {
        SCOPED_TRACE(selected);
        const int old = form.selectedEntry;
        form.selectedEntry = selected;
        form.SelectEntry(selected, old);
        const Image img = draw(form);

        // Title bar, box and buttons inside the window; the box is moved up
        // from y = 400 only as far as needed.
        const int top = titleBarTop(img, form);
        ASSERT_GE(top, 0) << "title bar";
        EXPECT_LE(form.buttonRowY, static_cast<float>(windowHeight));
        EXPECT_GT(form.buttonRowY, static_cast<float>(windowHeight) - r);

        // The selected entry's frame (its right edge) lies in the box, on the
        // row the view puts the entry in.
        int frameTop = -1;
        for (int y = top + static_cast<int>(r) + 1; y < windowHeight && frameTop < 0; ++y)
            if (white(at(img, frameX, y)))
                frameTop = y;
        ASSERT_GE(frameTop, 0);
        const int row = selected - form.firstEntry;
        EXPECT_NEAR(frameTop, static_cast<float>(top) + static_cast<float>(row + 1) * r + 2.0f, 2.0);
        EXPECT_LT(frameTop, form.buttonRowY - 2.0f * lineHeight);

        for (int n = 0; n < 2; ++n) {
            int x0, y0, x1, y1;
            form.GetButtonRect(n, x0, y0, x1, y1);
            EXPECT_GE(y0, 0);
            EXPECT_LT(y1, windowHeight);
            EXPECT_TRUE(white(at(img, x0 + 2, y0 + 2))) << n;
        }
    }
    int x0, y0, x1, y1;
    form.GetButtonRect(1, x0, y0, x1, y1);
    GlutMenu::textbox::click((x0 + x1) / 2, (y0 + y1) / 2);
    EXPECT_EQ(pressed, std::vector<std::string>{"Cancel"});

    // A message box shows the lines it has room for.
    std::vector<std::string> forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back("line " + std::to_string(i));
    CTextInput message;
    makeMessage(message, forty);
    const Image img = draw(message);
    ASSERT_GE(titleBarTop(img, message), 0) << "title bar";
    EXPECT_LE(message.buttonRowY, static_cast<float>(windowHeight));
    EXPECT_GT(message.buttonRowY, static_cast<float>(windowHeight) - (lh() + 4.0f));
    for (int n = 0; n < 2; ++n) {
        message.GetButtonRect(n, x0, y0, x1, y1);
        EXPECT_LT(y1, windowHeight);
        EXPECT_TRUE(white(at(img, x0 + 2, y0 + 2))) << n;
    }
    // Below the box: nothing of it.
    EXPECT_FALSE(boxBlue(at(img, 110, static_cast<int>(message.buttonRowY) + 2)));
}

// Down to a window 100 pixels high the font gets small enough for a box's
// title, its selected entry (or a message line) and both buttons, whole and
// clickable; windows with room for a box keep the font of their width.
TEST_F(TextInputRender, ShortWindowsKeepTitleSelectionAndButtonsWhole)
{
    struct Size {
        int width, height;
        bool fontOfTheWidth;
    };
    const Size sizes[] = {{1024, 768, true}, {1400, 330, true}, {1728, 972, true},
                          {1920, 400, true}, {1024, 150, false}, {1920, 150, false},
                          {1024, 100, false}, {1920, 100, false}, {2560, 100, false}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        setWidgetSpace(size.width, size.height);
        applyFontSize();
        EXPECT_LE(smallestBoxHeight(boxRowHeight()), static_cast<float>(size.height));
        const float widthEm = static_cast<float>(fontFaceSize());
        if (size.fontOfTheWidth) {
            EXPECT_EQ(font->FaceSize(), fontFaceSize());
        } else {
            EXPECT_LT(static_cast<float>(font->FaceSize()), widthEm);
            font->FaceSize(font->FaceSize() + 1, 72);
            EXPECT_GT(smallestBoxHeight(boxRowHeight()), static_cast<float>(size.height))
                << "no smaller than needed";
            applyFontSize();
        }
    }
    // Below a box's smallest size at a one-pixel font nothing shrinks further.
    setWidgetSpace(1920, 10);
    applyFontSize();
    EXPECT_EQ(font->FaceSize(), 1u);

    // Drawn 1024 wide (the test window's width) and that short.
    for (const int height : {150, 100}) {
        SCOPED_TRACE(height);
        setWidgetSpace(windowWidth, height);
        applyFontSize();
        CTextInput form;
        makeForm(form);
        form.y = 40.0f;
        for (int i = 3; i < 30; ++i) {
            form.entryLabels.push_back("Row " + std::to_string(i));
            form.entryValues.push_back(std::to_string(i));
        }
        form.Measure();
        setOkCancelButtons(form);
        CTextInput message;
        message.type = 2;
        message.title = "System Information";
        message.x = 100.0f;
        message.y = 40.0f;
        message.lines = {"one", "two", "three", "four"};
        message.Measure();
        setOkCancelButtons(message);

        for (CTextInput* box : {&form, &message}) {
            std::vector<std::string> pressed;
            box->onForm = [&pressed](std::string button, std::vector<std::string>,
                                     std::vector<std::string>, void*) {
                pressed.push_back(button);
                return false;
            };
            if (box == &form) {
                form.SelectEntry(20, 0);
                form.selectedEntry = 20;
            }
            currentTextInput = nullptr;
            openTextInputs = 0;
            ASSERT_TRUE(box->Push());
            const Image img = draw(*box, height);

            const int top = titleBarTop(img, *box);
            ASSERT_GE(top, 0) << "title bar";
            const int titleBottom = top + static_cast<int>(lh()) + 2;
            int y0 = 0, y1 = 0, x0 = 0, x1 = 0;
            box->GetButtonRect(0, x0, y0, x1, y1);
            EXPECT_GE(y0, titleBottom) << "buttons below the title";
            EXPECT_LT(y1, height) << "buttons inside the window";
            EXPECT_LE(box->buttonRowY, static_cast<float>(height));

            // Between the title bar and the buttons: the selected entry's
            // frame, or a message line.
            const toolkittest::LitBox body = toolkittest::litPixels(titleBottom + 1, y0 - 1);
            ASSERT_FALSE(body.empty()) << "a row between title and buttons";
            if (box == &form) {
                const int frameX = static_cast<int>(form.x + form.labelWidth + form.fieldWidth);
                bool frame = false;
                for (int y = titleBottom; y < y0; ++y)
                    frame = frame || white(at(img, frameX, y));
                EXPECT_TRUE(frame) << "selected entry shown";
            }
            for (int n = 0; n < 2; ++n) {
                box->GetButtonRect(n, x0, y0, x1, y1);
                EXPECT_TRUE(white(at(img, x0 + 2, y0 + 2))) << n;
                EXPECT_TRUE(white(at(img, x1 - 2, y1 - 2))) << n;
            }
            // A click near the far corner of each button presses it (a
            // message box closes on either).
            for (int n = 0; n < 2; ++n) {
                box->GetButtonRect(n, x0, y0, x1, y1);
                pressed.clear();
                GlutMenu::textbox::click(x1 - 2, y1 - 2);
                if (box == &form) {
                    EXPECT_EQ(pressed, std::vector<std::string>{box->buttons[n]});
                } else {
                    EXPECT_EQ(currentTextInput, nullptr) << n;
                    message.lines = {"one", "two", "three", "four"};
                    ASSERT_TRUE(box->Push());
                }
            }
        }
    }
    setWidgetSpace(windowWidth, windowHeight);
    applyFontSize();
}

// A message box too tall for a short window shows whole lines from
// firstLine on, marks the hidden ones above and below, and scrolls by the
// arrow keys, the wheel over it and clicks on its marks.
TEST_F(TextInputRender, MessageLinesThatDoNotFitScroll)
{
    for (const int height : {150, 250}) {
        SCOPED_TRACE(height);
        currentTextInput = nullptr;
        openTextInputs = 0;
        setWidgetSpace(windowWidth, height);
        applyFontSize();
        std::vector<std::string> eleven;
        for (int i = 0; i < 11; ++i)
            eleven.push_back("Line " + std::to_string(i) +
                             std::string(static_cast<std::size_t>(i), 'W'));
        CTextInput box;
        makeMessage(box, eleven);
        ASSERT_TRUE(box.Push());
        const int count = box.ShownLineCount();
        ASSERT_TRUE(box.LinesScroll());
        EXPECT_GE(count, height > 200 ? 2 : 1);
        const float a = charAdvance('H');
        EXPECT_FLOAT_EQ(box.boxWidth, box.labelWidth + 4.0f + a) << "a column for the marks";
        EXPECT_GE(box.labelWidth, textAdvance(box.lines.back())) << "no line is cut for it";

        // Whether each mark is drawn, and which lines are shown.
        const auto marks = [&](const Image& img) {
            const float top = box.buttonRowY - messageBoxHeight(count, lh());
            const int mid = static_cast<int>(box.x + box.boxWidth - 0.5f * a);
            const int firstTop = static_cast<int>(top + messageLineBaseline(-1, lh()) + 2.0f);
            const int lastBaseline = static_cast<int>(top + messageLineBaseline(count - 1, lh()));
            bool up = false, down = false;
            for (int y = firstTop; y < firstTop + static_cast<int>(0.45f * lh()); ++y)
                up = up || white(at(img, mid, y));
            for (int y = lastBaseline - static_cast<int>(0.45f * lh()); y < lastBaseline; ++y)
                down = down || white(at(img, mid, y));
            return std::make_pair(up, down);
        };
        const auto press = [](int key) { GlutMenu::textbox::key(key, 0, ""); };

        Image img = draw(box, height);
        EXPECT_FLOAT_EQ(box.buttonRowY, static_cast<float>(height)) << "moved up to the bottom";
        EXPECT_EQ(marks(img), std::make_pair(false, true));

        press(GLFW_KEY_DOWN);
        EXPECT_EQ(box.firstLine, 1);
        const Image second = draw(box, height);
        EXPECT_EQ(marks(second), std::make_pair(true, true));
        EXPECT_FALSE(differingColumns(img, second, 0, height - 1).empty()) << "other lines shown";

        for (int i = 0; i < 20; ++i)
            press(GLFW_KEY_DOWN);
        EXPECT_EQ(box.firstLine, 11 - count) << "stops at the last line";
        EXPECT_EQ(marks(draw(box, height)), std::make_pair(true, false));
        press(GLFW_KEY_UP);
        EXPECT_EQ(box.firstLine, 10 - count);

        // The wheel over the box; elsewhere it is not the box's.
        const int inX = static_cast<int>(box.x) + 5, inY = static_cast<int>(box.buttonRowY) - 5;
        EXPECT_TRUE(GlutMenu::textbox::wheel(1.0, inX, inY));
        EXPECT_EQ(box.firstLine, 9 - count);
        EXPECT_TRUE(GlutMenu::textbox::wheel(-2.0, inX, inY));
        EXPECT_EQ(box.firstLine, 11 - count);
        EXPECT_FALSE(GlutMenu::textbox::wheel(1.0, static_cast<int>(box.x) - 5, inY));
        EXPECT_EQ(box.firstLine, 11 - count);

        // A click on the marks' column turns a page: up in its upper half.
        const float top = box.buttonRowY - messageBoxHeight(count, lh());
        const int markX = static_cast<int>(box.x + box.boxWidth - 0.5f * a);
        GlutMenu::textbox::click(markX, static_cast<int>(top + messageLineBaseline(-1, lh())) + 2);
        EXPECT_EQ(box.firstLine, 11 - 2 * count < 0 ? 0 : 11 - 2 * count);
        EXPECT_EQ(currentTextInput, &box) << "not a button";
        const float lastBaseline = top + messageLineBaseline(count - 1, lh());
        GlutMenu::textbox::click(markX, static_cast<int>(lastBaseline) - 1);
        EXPECT_EQ(box.firstLine, 11 - count);

        // A window tall enough for every line: no marks, no column.
        setWidgetSpace(windowWidth, windowHeight);
        applyFontSize();
        box.ReshapeCallback(1.0f, 1.0f);
        EXPECT_FALSE(box.LinesScroll());
        EXPECT_FLOAT_EQ(box.boxWidth, std::max(box.labelWidth + 4.0f, 2.4f * box.buttonWidth));
        press(GLFW_KEY_DOWN);
        draw(box);
        EXPECT_EQ(box.firstLine, 0);
    }
}

TEST_F(TextInputRender, UpperBoxIsDrawnOverTheLowerOne)
{
    CTextInput lower, upper;
    makeForm(lower);
    makeForm(upper);
    upper.x = 150.0f;
    upper.y = 150.0f;
    upper.backgroundColour[0] = 1.0f;  // red-violet, opaque
    upper.backgroundColour[2] = 0.0f;
    upper.backgroundColour[3] = 1.0f;
    ASSERT_TRUE(lower.Push());
    ASSERT_TRUE(upper.Push());
    const Image img = draw(upper);
    // Inside both boxes, clear of the text: the upper background.
    const int x = static_cast<int>(100.0f + lower.boxWidth) - 4;
    const int y = static_cast<int>(lower.buttonRowY) - 4;
    ASSERT_GT(y, 150 + static_cast<int>(lh()) + 4) << "below the upper title bar";
    const Rgb c = at(img, x, y);
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.b, 50);
    // The lower box alone shows beside it.
    EXPECT_TRUE(boxBlue(at(img, 110, static_cast<int>(lower.buttonRowY) - 4)));
}

TEST_F(TextInputRender, TheMenuBarDrawsTheOpenBoxOnTop)
{
    GlutMenu::CGlutMenu bar;
    bar.Init(windowWidth, windowHeight, 0, 0, "Menu Bar", {"File"}, true, "CharisSILR.ttf");
    bar.visible = false;
    CTextInput box;
    makeForm(box);
    glViewport(0, 0, windowWidth, windowHeight);
    toolkittest::clearToBlack();
    bar.Render();  // no box open: nothing of it
    glFinish();
    EXPECT_TRUE(toolkittest::litPixels().empty());

    ASSERT_TRUE(box.Push());
    toolkittest::clearToBlack();
    bar.Render();
    glFinish();
    unsigned char rgb[3];
    toolkittest::glWindow().readPixel(102, 101, rgb);
    EXPECT_GT(rgb[0], 200);  // the title bar
}

}  // namespace
