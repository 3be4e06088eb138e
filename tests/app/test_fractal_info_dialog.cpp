// The "Fractal information" dialog end to end: opening on the current record,
// editing rows with keys, OK and Cancel, bad rows, and what reaches the
// compute queue.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/fractal_catalogue.h"
#include "app/fractal_files.h"
#include "app/fractal_info_dialog.h"
#include "app/fractal_list.h"
#include "app/state.h"
#include "toolkit/glut_menu_textbox.h"
#include "toolkit/text_input.h"
#include "support/fractal_set_file.h"
#include "support/fractal_set_state.h"
#include "toolkit/message_overlay.h"

namespace {

const std::vector<std::string> kRowLabels = {
    "Name",      "Maximum iterations", "Maximum size squared", "Minimum X", "Maximum X",
    "Minimum Y", "Maximum Y",          "Cx",                   "Cy"};

class FractalInfoDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        addBuiltInFractal(0, juliaDefault);  // the catalogue's Mandelbrot
        pendingFractals.clear();
        framesOutstanding = 0;
    }
    void TearDown() override { reset(); }

    static void reset()
    {
        // Cancel forgets the record a box left open by a test was opened on.
        fractalInfoCallback("Cancel", {}, {}, nullptr);
        currentTextInput = nullptr;
        openTextInputs = 0;
        testsupport::clearFractalSet(1);
        nextFractalId = 0;
        mainWindow = nullptr;
        titleBase.clear();
    }

    static FractalRecord& current() { return fractalList.at(static_cast<std::size_t>(currentFractal)); }

    // Keys as the menu bar passes them on while the box is open.
    static void press(int key, int mods = 0) { GlutMenu::textbox::key(key, mods, ""); }
    static void typeText(const std::string& text)
    {
        for (char c : text)
            press(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    // Selects row `row` from row 0 and clears its text.
    static void clearRow(int row)
    {
        for (int i = 0; i < row; ++i)
            press(GLFW_KEY_DOWN);
        press(GLFW_KEY_END);
        for (std::size_t i = infoDialog.editText.size(); i > 0; --i)
            press(GLFW_KEY_BACKSPACE);
    }
    static int outstanding()
    {
        std::lock_guard<std::recursive_mutex> lock(framesOutstandingMutex);
        return framesOutstanding;
    }
};

TEST_F(FractalInfoDialog, OpensOnTheCurrentRecordWithoutRequestingAFrame)
{
    ASSERT_TRUE(showFractalInformation());
    EXPECT_EQ(currentTextInput, &infoDialog);
    EXPECT_EQ(openTextInputs, 1);
    EXPECT_EQ(infoDialog.title, "Fractal information");
    EXPECT_EQ(infoDialog.type, 3);
    EXPECT_EQ(infoDialog.entryLabels, kRowLabels);
    EXPECT_EQ(infoDialog.entryValues,
              (std::vector<std::string>{"Mandelbrot", "768.000000", "4.000000", "-2.000000",
                                        "2.000000", "-1.500000", "1.500000", "0.000000",
                                        "0.000000"}));
    EXPECT_EQ(infoDialog.selectedEntry, 0);
    EXPECT_EQ(infoDialog.editText, "Mandelbrot");
    EXPECT_EQ(infoDialog.cursor, 10);
    EXPECT_EQ(infoDialog.textLength, 0);
    EXPECT_EQ(infoDialog.maxLength, 40);
    EXPECT_EQ(infoDialog.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_TRUE(infoDialog.centred);
    EXPECT_TRUE(infoDialog.restartBlink);
    EXPECT_EQ(outstanding(), 0);
    EXPECT_TRUE(pendingFractals.empty());

    EXPECT_FALSE(showFractalInformation()) << "not opened twice";
    EXPECT_EQ(openTextInputs, 1);
}

// A deep view: bounds 3e-12 apart, a name and an escape bound longer than
// the 40-character field.
void makeDeep(FractalRecord& r)
{
    r.xMin = -0.74364388703715870475L;
    r.xMax = r.xMin + 3e-12L;
    r.yMin = 0.13182590420531197049L;
    r.yMax = r.yMin + 3e-12L;
    r.cy = 1e-7L;
    r.maxSizeSquared = 3e40L;
    r.name = std::string(45, 'n');
}

bool sameRecord(const FractalRecord& a, const FractalRecord& b)
{
    const auto same = [](long double x, long double y) { return std::memcmp(&x, &y, 10) == 0; };
    return same(a.xMax, b.xMax) && same(a.xMin, b.xMin) && same(a.yMax, b.yMax) &&
           same(a.yMin, b.yMin) && same(a.cx, b.cx) && same(a.cy, b.cy) &&
           same(a.maxSizeSquared, b.maxSizeSquared) && a.maxIters == b.maxIters &&
           a.type == b.type && a.paletteType == b.paletteType && a.name == b.name && a.id == b.id;
}

TEST_F(FractalInfoDialog, OkWithoutEditingKeepsTheExactRecordAndQueuesTwoFrames)
{
    makeDeep(current());
    const FractalRecord before = current();

    ASSERT_TRUE(showFractalInformation());
    EXPECT_EQ(infoDialog.entryValues[0], std::string(40, 'n'));
    EXPECT_EQ(infoDialog.cutEntries, std::set<int>{0}) << "the name is marked as cut";
    EXPECT_EQ(infoDialog.entryValues[2], "3e+40");
    EXPECT_EQ(infoDialog.entryValues[3], "-0.743644") << "shown as before";
    testing::internal::CaptureStdout();
    press(GLFW_KEY_ENTER);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(currentTextInput, nullptr);
    EXPECT_EQ(openTextInputs, 0);
    const FractalRecord& after = current();
    EXPECT_TRUE(sameRecord(after, before));

    EXPECT_EQ(outstanding(), 2);
    ASSERT_EQ(pendingFractals.size(), 1u);
    EXPECT_TRUE(sameRecord(pendingFractals.back(), before));
    EXPECT_TRUE(sameRecord(liveFractal, before));
    EXPECT_EQ(viewXMin, before.xMin);
    const std::string tail = "Fractal parameters changed\n" + describeFractal(after);
    EXPECT_NE(out.find(tail), std::string::npos) << out;
    EXPECT_EQ(out.find("was shortened"), std::string::npos) << "an unchanged row lost nothing";
}

// Only the rows whose text changed are read back; every other field keeps
// the deep record's exact value. Text put back as it was shown counts as
// unchanged.
TEST_F(FractalInfoDialog, OnlyChangedRowsAreReadBack)
{
    struct Case {
        int row;
        std::string text;  // typed after clearing the row
        std::function<void(FractalRecord&)> expect;
    };
    const Case cases[] = {
        {0, "SHORT", [](FractalRecord& r) { r.name = "SHORT"; }},
        {0, std::string(40, 'N'), [](FractalRecord& r) { r.name = std::string(40, 'N'); }},
        {1, "1000", [](FractalRecord& r) { r.maxIters = 1000; }},
        {2, "16", [](FractalRecord& r) { r.maxSizeSquared = 16; }},
        {3, "-0.5", [](FractalRecord& r) { r.xMin = -0.5L; }},
        {8, "0.25", [](FractalRecord& r) { r.cy = 0.25L; }},
        {4, "-0.743644", [](FractalRecord&) {}},  // the text shown, typed again: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kRowLabels[c.row] + " = " + c.text);
        makeDeep(current());
        FractalRecord want = current();
        c.expect(want);

        ASSERT_TRUE(showFractalInformation());
        clearRow(c.row);
        typeText(c.text);
        testing::internal::CaptureStdout();
        press(GLFW_KEY_ENTER);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(currentTextInput, nullptr);
        EXPECT_TRUE(sameRecord(current(), want));
    }
}
TEST_F(FractalInfoDialog, CancelAndEscapeChangeNothing)
{
    for (bool escape : {false, true}) {
        ASSERT_TRUE(showFractalInformation());
        clearRow(1);
        typeText("5");
        if (escape)
            press(GLFW_KEY_ESCAPE);
        else
            GlutMenu::textbox::key(GLFW_KEY_ENTER, 0, "Cancel");  // as a click on Cancel
        EXPECT_EQ(currentTextInput, nullptr);
        EXPECT_EQ(current().maxIters, 768);
        EXPECT_EQ(outstanding(), 0);
        EXPECT_TRUE(pendingFractals.empty());
    }
}

TEST_F(FractalInfoDialog, EditedRowsReachTheRecord)
{
    ASSERT_TRUE(showFractalInformation());
    clearRow(1);
    typeText(" 1000abc");  // a blank, the digits, some letters
    press(GLFW_KEY_DOWN);  // Maximum size squared
    press(GLFW_KEY_DOWN);  // Minimum X
    press(GLFW_KEY_END);
    for (int i = 0; i < 9; ++i)
        press(GLFW_KEY_BACKSPACE);
    typeText("-0.25");
    press(GLFW_KEY_UP);
    press(GLFW_KEY_UP);
    press(GLFW_KEY_UP);  // Name
    press(GLFW_KEY_HOME);
    typeText("X ");
    GlutMenu::textbox::key(GLFW_KEY_ENTER, 0, "OK");

    EXPECT_EQ(currentTextInput, nullptr);
    EXPECT_EQ(current().maxIters, 1000);
    EXPECT_EQ(current().xMin, -0.25L);
    EXPECT_EQ(current().name, "X Mandelbrot");
    EXPECT_EQ(pendingFractals.back().maxIters, 1000);
    EXPECT_EQ(outstanding(), 2);
}

// Rows that the conversions reject: the dialog stays open, the record
// (including the rows before the bad one) stays as it was, and the console
// says which row is wrong.
TEST_F(FractalInfoDialog, BadRowsAreReportedAndChangeNothing)
{
    struct Case {
        int row;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {1, "", "is not a whole number"},
        {1, "-", "is not a whole number"},
        {1, "99999999999", "is out of range"},
        {1, "-3000000000", "is out of range"},
        {3, "", "is not a number"},
        {3, "abc", "is not a number"},
        {8, ".", "is not a number"},
        {2, "1e99999", "is out of range"},
        {6, "-1E5000", "is out of range"},
        // Such a set could be saved but not loaded again.
        {4, "inf", "is not a finite number"},
        {5, "-Infinity", "is not a finite number"},
        {8, "nan", "is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kRowLabels[c.row]) + " = \"" + c.text + "\"");
        const FractalRecord before = current();
        ASSERT_TRUE(showFractalInformation());
        press(GLFW_KEY_END);
        typeText("Q");  // row 0 edited too, before the bad row
        clearRow(c.row);
        typeText(c.text);
        testing::internal::CaptureStdout();
        press(GLFW_KEY_ENTER);
        const std::string out = testing::internal::GetCapturedStdout();

        EXPECT_EQ(currentTextInput, &infoDialog) << "stays open for a fix";
        const std::string message =
            "Fractal information: \"" + kRowLabels[c.row] + "\" " + c.why;
        EXPECT_NE(out.find(message), std::string::npos) << out;
        EXPECT_EQ(current().name, before.name);
        EXPECT_EQ(current().maxIters, before.maxIters);
        EXPECT_EQ(current().xMin, before.xMin);
        EXPECT_EQ(current().maxSizeSquared, before.maxSizeSquared);
        EXPECT_EQ(outstanding(), 0);
        EXPECT_TRUE(pendingFractals.empty());
        // The box keeps the bad row selected and marked, and says why in
        // its title bar, until the row is edited.
        EXPECT_EQ(infoDialog.refusedEntry, c.row);
        EXPECT_EQ(infoDialog.selectedEntry, c.row);
        EXPECT_EQ(infoDialog.refusal, "\"" + kRowLabels[c.row] + "\" " + c.why);
        typeText("1");
        EXPECT_EQ(infoDialog.refusedEntry, -1);
        EXPECT_EQ(infoDialog.refusal, "");

        press(GLFW_KEY_ESCAPE);
        ASSERT_EQ(currentTextInput, nullptr);
    }
}

// Names are UTF-8: the 40-character cut and the keys count characters.
TEST_F(FractalInfoDialog, NonAsciiNamesAreCutAndEditedByCharacter)
{
    const std::string e = "\xC3\xA9";  // é
    struct Case {
        std::string name;
        std::string shown;
    };
    std::string fortyOne;
    for (int i = 0; i < 41; ++i)
        fortyOne += e;
    const Case cases[] = {
        {std::string(39, 'a') + e, std::string(39, 'a') + e},  // 40 characters, 41 bytes: whole
        {fortyOne, fortyOne.substr(0, 80)},
        {"Caf" + e, "Caf" + e},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        current().name = c.name;
        ASSERT_TRUE(showFractalInformation());
        EXPECT_EQ(infoDialog.entryValues[0], c.shown);
        EXPECT_EQ(infoDialog.editText, c.shown);
        press(GLFW_KEY_ESCAPE);
    }

    // Left from the end of "Café", then X: the "é" stays whole.
    ASSERT_TRUE(showFractalInformation());
    press(GLFW_KEY_LEFT);
    typeText("X");
    testing::internal::CaptureStdout();
    press(GLFW_KEY_ENTER);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(current().name, "CafX" + e);
}

TEST_F(FractalInfoDialog, NumberFormsTheConversionsAccept)
{
    std::vector<std::string> values = {"M", "-5", "0x1p-2", "  -3.5xyz", "1e4000", "1e-5000",
                                       "2", "-0", "+.5e1"};
    ASSERT_TRUE(showFractalInformation());
    ASSERT_TRUE(fractalInfoCallback("", kRowLabels, values, nullptr));
    const FractalRecord& r = current();
    EXPECT_EQ(r.maxIters, -5) << "stored as typed";
    EXPECT_EQ(r.maxSizeSquared, 0.25L);
    EXPECT_EQ(r.xMin, -3.5L);
    EXPECT_EQ(r.xMax, 1e4000L) << "beyond double, within long double";
    EXPECT_LT(std::fabs(r.yMin), 1e-4900L);
    EXPECT_EQ(r.yMax, 2.0L);
    EXPECT_TRUE(std::signbit(r.cx));
    EXPECT_EQ(r.cy, 5.0L);
}

TEST_F(FractalInfoDialog, UnknownLabelsAreSkippedAndMismatchedRowsIgnored)
{
    ASSERT_TRUE(showFractalInformation());
    ASSERT_TRUE(fractalInfoCallback("OK", {"Colour", "Cx"}, {"red", "0.5"}, nullptr));
    EXPECT_EQ(current().cx, 0.5L);
    EXPECT_EQ(outstanding(), 2);

    // Rows and values that differ in number: said, nothing changed, and
    // the box no longer counts as opened on the record.
    press(GLFW_KEY_ESCAPE);
    ASSERT_TRUE(showFractalInformation());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(fractalInfoCallback("OK", {"Cx", "Cy"}, {"0.75"}, nullptr));
    ASSERT_TRUE(fractalInfoCallback("OK", {"Cx"}, {"0.75"}, nullptr));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(current().cx, 0.5L);
    EXPECT_EQ(outstanding(), 2);
    EXPECT_NE(out.find("Fractal information: the box returned 2 rows but 1 values; nothing was "
                       "changed\nFractal information: the box was not opened on a fractal"),
              std::string::npos)
        << out;
}

TEST_F(FractalInfoDialog, WithoutACurrentRecordNothingOpens)
{
    fractalList.clear();
    currentFractal = -1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(showFractalInformation());
    EXPECT_TRUE(fractalInfoCallback("OK", kRowLabels, std::vector<std::string>(9, "1"), nullptr));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(currentTextInput, nullptr);
    EXPECT_EQ(openTextInputs, 0);
    EXPECT_NE(out.find("Fractal information: there is no current fractal"), std::string::npos);
    EXPECT_NE(out.find("Fractal information: the box was not opened on a fractal; nothing was changed"),
              std::string::npos);
    EXPECT_EQ(outstanding(), 0);
}

// A value whose six-decimal form is longer than the field is shown in the
// shortest exponent form that reads back as the same value; others as
// before. Left as shown, the row keeps the exact value.
TEST_F(FractalInfoDialog, LongNumbersAreShownInAnExponentFormThatReadsTheSame)
{
    EXPECT_GT(formatLongDouble(1e4000L).size(), 4000u) << "the console keeps the whole form";
    EXPECT_EQ(formatLongDouble(-0.0000004L), "-0.000000");

    const long double next = std::nextafter(3e40L, 1e41L);
    struct Case {
        long double value;
        std::string shown;  // empty: checked by reading it back
    };
    const Case cases[] = {
        {768.0L, "768.000000"}, {-2.5e-9L, "-0.000000"}, {1e32L, formatLongDouble(1e32L)},
        {3e40L, "3e+40"},       {1e34L, "1e+34"},         {-1.5e35L, "-1.5e+35"},
        {1e4000L, "1e+4000"},   {next, ""},               {-LDBL_MAX, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatLongDouble(c.value).substr(0, 50));
        const std::string shown = infoFieldText(c.value);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown);
        }
        EXPECT_LE(shown.size(), 40u);
        if (shown.find('e') != std::string::npos) {
            EXPECT_EQ(std::strtold(shown.c_str(), nullptr), c.value) << shown;
        }
    }

    current().maxSizeSquared = next;
    ASSERT_TRUE(showFractalInformation());
    EXPECT_EQ(infoDialog.entryValues[2], infoFieldText(next));
    EXPECT_TRUE(infoDialog.cutEntries.empty());
    testing::internal::CaptureStdout();
    press(GLFW_KEY_ENTER);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(current().maxSizeSquared, next);

    // Edited as it reads: 3e+40 to 4e+40 is 4e40, not ten times off.
    current().maxSizeSquared = 3e40L;
    ASSERT_TRUE(showFractalInformation());
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_DOWN);
    press(GLFW_KEY_HOME);
    press(GLFW_KEY_DELETE);  // nothing before the cursor
    press(GLFW_KEY_RIGHT);
    press(GLFW_KEY_BACKSPACE);
    typeText("4");
    EXPECT_EQ(infoDialog.editText, "4e+40");
    testing::internal::CaptureStdout();
    press(GLFW_KEY_ENTER);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(current().maxSizeSquared, 4e40L);
}

// What OK stores but the user did not see go: a name shown cut and then
// edited is saved shortened, and text after a number is ignored. Both are
// said on the console and the status panel, before the change is applied.
TEST_F(FractalInfoDialog, ShortenedNamesAndIgnoredTextAreAnnounced)
{
    const std::string longName = "A fractal set whose name is clearly longer than forty chars";
    ASSERT_EQ(longName.size(), 59u);
    struct Case {
        int row;
        std::function<void()> edit;
        std::string notice;  // empty: none
        std::function<bool(const FractalRecord&)> stored;
    };
    const Case cases[] = {
        {0, [] { press(GLFW_KEY_BACKSPACE); typeText("Z"); },
         "\"Name\" was shortened from 59 to 40 characters",
         [&](const FractalRecord& r) { return r.name == longName.substr(0, 39) + "Z"; }},
        {0, [] { clearRow(0); typeText("SHORT"); },
         "\"Name\" was shortened from 59 to 5 characters",
         [](const FractalRecord& r) { return r.name == "SHORT"; }},
        {0, [] {}, "", [&](const FractalRecord& r) { return r.name == longName; }},
        {3, [] { clearRow(3); typeText("1,5"); },
         "\"Minimum X\" was read as 1; the text after it, \",5\", was ignored",
         [](const FractalRecord& r) { return r.xMin == 1.0L; }},
        {7, [] { clearRow(7); typeText("0.131826A0.5"); },
         "\"Cx\" was read as 0.131826; the text after it, \"A0.5\", was ignored",
         [](const FractalRecord& r) { return r.cx == 0.131826L; }},
        {1, [] { clearRow(1); typeText(" 1000abc"); },
         "\"Maximum iterations\" was read as 1000; the text after it, \"ABC\", was ignored",
         [](const FractalRecord& r) { return r.maxIters == 1000; }},
        {1, [] { clearRow(1); typeText("1000.5"); },
         "\"Maximum iterations\" was read as 1000; the text after it, \".5\", was ignored",
         [](const FractalRecord& r) { return r.maxIters == 1000; }},
        {1, [] { clearRow(1); typeText("1000.000000"); }, "",
         [](const FractalRecord& r) { return r.maxIters == 1000; }},
        {8, [] { clearRow(8); typeText("0.5  "); }, "",
         [](const FractalRecord& r) { return r.cy == 0.5L; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        current() = fractalList.front();
        current().name = longName;
        auto savedPanel = std::move(statusOverlay);
        statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);
        ASSERT_TRUE(showFractalInformation());
        EXPECT_EQ(infoDialog.cutEntries, std::set<int>{0});
        c.edit();
        testing::internal::CaptureStdout();
        press(GLFW_KEY_ENTER);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::vector<std::string> shown = statusOverlay->Messages();
        statusOverlay = std::move(savedPanel);

        ASSERT_EQ(currentTextInput, nullptr);
        EXPECT_TRUE(c.stored(current()));
        if (c.notice.empty()) {
            EXPECT_EQ(out.find("Fractal information:"), std::string::npos) << out;
            EXPECT_TRUE(shown.empty());
        } else {
            const std::string line = "Fractal information: " + c.notice;
            EXPECT_NE(out.find(line + "\nFractal parameters changed\n"), std::string::npos) << out;
            EXPECT_EQ(shown, std::vector<std::string>{line});
        }
    }
}

// Shift+Left, Shift+Right, the wheel and "Cycle" step the set behind the
// open box: OK still writes into the record the box was opened on, and
// shows that one again.
TEST_F(FractalInfoDialog, OkWritesIntoTheRecordTheBoxWasOpenedOn)
{
    current().name = "First";
    addBuiltInFractal(1, juliaDefault);
    current().name = "Second";
    makeDeep(current());
    const FractalRecord second = current();
    pendingFractals.clear();
    framesOutstanding = 0;

    ASSERT_TRUE(showFractalInformation());
    ASSERT_TRUE(stepFractal(-1, true));  // what Shift+Left does
    ASSERT_EQ(currentFractal, 0);
    clearRow(0);
    typeText("EDITED");
    testing::internal::CaptureStdout();
    press(GLFW_KEY_ENTER);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(fractalList[0].name, "First");
    FractalRecord want = second;
    want.name = "EDITED";
    EXPECT_TRUE(sameRecord(fractalList[1], want));
    EXPECT_EQ(currentFractal, 1);
    EXPECT_EQ(pendingFractals.back().name, want.name);
    EXPECT_EQ(liveFractal.name, want.name);
    EXPECT_EQ(outstanding(), 3) << "one for the step, two for OK";
}

// A load replaced the set while the box was open: nothing is written, the
// console and the panel say why, and the box closes.
TEST_F(FractalInfoDialog, ARecordGoneUnderTheBoxIsNotWritten)
{
    current().name = "Opened on";
    const auto path = std::filesystem::temp_directory_path() /
                      ("zentrop-info-" + std::to_string(getpid()) + ".frac2");
    testsupport::writeSetFile(path, {testsupport::mandelbrotRecord("Loaded", 7, 99)});
    auto savedPanel = std::move(statusOverlay);
    statusOverlay = std::make_unique<CMessageOverlay>(0.0f, 0.0f, 60.0f);

    ASSERT_TRUE(showFractalInformation());
    typeText("X");
    testing::internal::CaptureStdout();
    const bool loaded = loadFractals(path);
    const int framesBefore = outstanding();
    const std::size_t pendingBefore = pendingFractals.size();
    press(GLFW_KEY_ENTER);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::vector<std::string> shown = statusOverlay->Messages();
    statusOverlay = std::move(savedPanel);
    std::filesystem::remove(path);

    ASSERT_TRUE(loaded) << out;
    const std::string why = "Fractal information: a set was loaded while the box was open, so "
                            "fractal 0 (\"Opened on\") is gone; nothing was changed";
    EXPECT_NE(out.find(why + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Fractal parameters changed"), std::string::npos) << out;
    EXPECT_EQ(shown, std::vector<std::string>{why});
    EXPECT_EQ(currentTextInput, nullptr);
    ASSERT_EQ(fractalList.size(), 1u);
    EXPECT_EQ(fractalList[0].name, "Loaded");
    EXPECT_EQ(fractalList[0].maxIters, 99);
    EXPECT_EQ(outstanding(), framesBefore);
    EXPECT_EQ(pendingFractals.size(), pendingBefore);
}

}  // namespace
