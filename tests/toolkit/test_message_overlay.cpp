// Message panels: expiry by whole seconds, the three oldest lines drawn,
// postMessage, and posting from several threads while the main thread draws.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "toolkit/message_overlay.h"
#include "toolkit/text_test_hooks.h"
#include "toolkit_gl.h"
#include "support/window_tests.h"

using namespace toolkittest;

namespace {

constexpr std::int64_t second = 1000000000;

// A clock the test moves by hand; read from any thread.
std::atomic<std::int64_t> fakeNow{0};
std::int64_t fakeClock()
{
    return fakeNow.load();
}

class MessageOverlayTest : public ::testing::Test {
protected:
    void SetUp() override { fakeNow = 1000 * second; }
};

// Rows of the widget space that line i of a panel with origin y occupies.
struct Band {
    int from, to;
};
Band lineBand(float y, int i)
{
    const FTBBox box = font->BBox("I");
    const float step = std::fabs(box.Upper().Yf() - box.Lower().Yf()) * 1.1f;
    const float baseline = y + static_cast<float>(i) * step;
    return {static_cast<int>(baseline - step) + 1, static_cast<int>(baseline) + 1};
}

void renderPanel(CMessageOverlay& panel)
{
    clearToBlack();
    beginWidgetSpace();
    glColor3f(1, 1, 1);
    panel.Render();
    endWidgetSpace();
}

}  // namespace

TEST_F(MessageOverlayTest, LinesLiveUntilMoreWholeSecondsThanTheTimeOutHavePassed)
{
    struct Case {
        float timeout;
        std::int64_t age;  // nanoseconds since the line was added
        bool kept;
    };
    const Case cases[] = {
        {1.0f, 0, true},
        {1.0f, 1900000000, true},   // t + 1.9 s: still drawn
        {1.0f, 2 * second - 1, true},
        {1.0f, 2 * second, false},  // first Expire at t + 2.0 s drops it
        {30.0f, 31 * second - 1, true},
        {30.0f, 31 * second, false},
        {0.0f, second - 1, true},
        {0.0f, second, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeout << " s, age " << c.age);
        CMessageOverlay panel(0, 0, c.timeout, fakeClock);
        fakeNow = 1000 * second;
        panel.AddMessage("line");
        fakeNow += c.age;
        EXPECT_EQ(panel.Expire(), c.kept ? 0u : 1u);
        EXPECT_EQ(panel.Messages().size(), c.kept ? 1u : 0u);
    }
}

TEST_F(MessageOverlayTest, ExpiryDropsOnlyTheOldLinesAndKeepsTheOrder)
{
    CMessageOverlay panel(0, 0, 1.0f, fakeClock);
    panel.AddMessage("a");
    fakeNow += second;
    panel.AddMessage("");  // an empty line is a line like any other
    panel.AddMessage("c");
    fakeNow += second;
    panel.AddMessage("d");
    EXPECT_EQ(panel.Expire(), 1u);
    EXPECT_EQ(panel.Messages(), (std::vector<std::string>{"", "c", "d"}));
    fakeNow += second;
    EXPECT_EQ(panel.Expire(), 2u);
    EXPECT_EQ(panel.Messages(), (std::vector<std::string>{"d"}));
}

TEST_F(MessageOverlayTest, PostMessageGoesToTheStatusPanelOnceItExists)
{
    statusOverlay.reset();
    postMessage("dropped");  // before start-up built the panel: no trace, no crash

    statusOverlay = std::make_unique<CMessageOverlay>(0, 0, 1.0f, fakeClock);
    postMessage("Compiling Kernels ");
    postMessage("");
    EXPECT_EQ(statusOverlay->Messages(), (std::vector<std::string>{"Compiling Kernels ", ""}));
    statusOverlay.reset();
}

TEST_F(MessageOverlayTest, DrawsTheThreeOldestLinesAndLaterOnesMoveUp)
{
    if (!prepareWidgetSpace())
        ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window or font");

    const float x = 300.0f, y = 200.0f;
    CMessageOverlay panel(x, y, 1.0f, fakeClock);

    // An empty panel draws nothing.
    renderPanel(panel);
    EXPECT_TRUE(litPixels().empty());

    // Five lines within one second: short ones first, long ones last, so a
    // row's width tells which line it shows.
    for (int i = 0; i < 3; ++i)
        panel.AddMessage("II");
    fakeNow += 1500000000;
    panel.AddMessage("MMMMMMMMMM");
    panel.AddMessage("MMMMMMMMMM");

    const float shortRight = x + font->Advance("II");
    const float longRight = x + 0.8f * font->Advance("MMMMMMMMMM");
    renderPanel(panel);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Band band = lineBand(y, i);
        const LitBox row = litPixels(band.from, band.to);
        if (i < 3) {
            ASSERT_FALSE(row.empty());
            EXPECT_GE(row.left, x);
            EXPECT_LE(row.right, shortRight);
        } else {
            EXPECT_TRUE(row.empty());
        }
    }

    // At t + 2.0 s the first three go; the two long lines take rows 0 and 1.
    fakeNow += 500000000;
    EXPECT_EQ(panel.Expire(), 3u);
    renderPanel(panel);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const LitBox row = litPixels(lineBand(y, i).from, lineBand(y, i).to);
        if (i < 2) {
            ASSERT_FALSE(row.empty());
            EXPECT_GE(row.right, longRight);
        } else {
            EXPECT_TRUE(row.empty());
        }
    }
}

TEST_F(MessageOverlayTest, ALineWiderThanTheRoomLeftGoesOnInTheRowsBelow)
{
    if (!prepareWidgetSpace())
        ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window or font");

    // The status panel's origin: 0.6 of the width, 0.3 of the height.
    const float x = 0.6f * windowWidth, y = 0.3f * windowHeight;
    CMessageOverlay panel(x, y, 1.0f, fakeClock);
    const std::string reason = "Fractal information: \"Minimum X\" is not a number: \"abc\"";
    panel.AddMessage(reason);
    panel.AddMessage("II");
    const std::size_t wrapped = wrapText(reason, windowWidth - x).size();
    ASSERT_GE(wrapped, 2u);

    renderPanel(panel);
    for (std::size_t i = 0; i <= wrapped; ++i) {
        SCOPED_TRACE(i);
        const Band band = lineBand(y, static_cast<int>(i));
        const LitBox row = litPixels(band.from, band.to);
        ASSERT_FALSE(row.empty());
        EXPECT_GE(row.left, x);
        // The next line starts below the wrapped rows.
        if (i == wrapped) {
            EXPECT_LE(row.right, x + font->Advance("II"));
        }
    }
    EXPECT_TRUE(litPixels(lineBand(y, static_cast<int>(wrapped) + 1).from, windowHeight).empty());
}

// A long line is wrapped when first drawn and again only when the room or
// the font changes; expiry keeps each line with its own rows.
TEST_F(MessageOverlayTest, ALongLineIsWrappedOnceNotOnEveryFrame)
{
    if (!prepareWidgetSpace())
        ZENTROP_WINDOW_TEST_CANNOT_RUN("no GL window or font");
    const float y = 0.3f * windowHeight;
    CMessageOverlay panel(0.6f * windowWidth, y, 1.0f, fakeClock);
    const std::string path = "--bench:/data/" + std::string(20000, 'x') + ".frac";
    panel.AddMessage("Could not open " + path);
    auto measuredByAFrame = [&panel] {
        const std::uint64_t before = measuredTextBytes();
        renderPanel(panel);
        return measuredTextBytes() - before;
    };
    EXPECT_GT(measuredByAFrame(), path.size());
    const std::uint64_t renderedBefore = renderedTextBytes();
    EXPECT_EQ(measuredByAFrame(), 0u) << "wrapped again for the same room and font";
    // Only the rows inside the window are drawn.
    const std::uint64_t rendered = renderedTextBytes() - renderedBefore;
    EXPECT_GT(rendered, 0u);
    EXPECT_LT(rendered, path.size() / 2);

    panel.x -= 40.0f;
    EXPECT_GT(measuredByAFrame(), 0u) << "the room changed";
    font->FaceSize(font->FaceSize() + 2, 72);
    EXPECT_GT(measuredByAFrame(), 0u) << "the font changed";
    EXPECT_EQ(measuredByAFrame(), 0u);

    // The long line expires; the short one moves up with its own single
    // row, not with the rows the long line left.
    fakeNow += second;
    panel.AddMessage("II");
    measuredByAFrame();
    fakeNow += second;
    ASSERT_EQ(panel.Expire(), 1u);
    measuredByAFrame();
    EXPECT_FALSE(litPixels(lineBand(y, 0).from, lineBand(y, 0).to).empty());
    EXPECT_TRUE(litPixels(lineBand(y, 1).from, windowHeight).empty());
}

TEST_F(MessageOverlayTest, DrawingWithoutAFontOrWindowIsHarmless)
{
    GLFWwindow* savedWindow = mainWindow;
    std::unique_ptr<FTPixmapFont> savedFont = std::move(font);
    mainWindow = nullptr;
    CMessageOverlay panel(10, 10, 1.0f, fakeClock);
    panel.AddMessage("no font yet");
    panel.Render();
    EXPECT_EQ(panel.Messages().size(), 1u);
    mainWindow = savedWindow;
    font = std::move(savedFont);
}

// Posting from several threads (directly and through postMessage) while the
// main thread expires and draws: every line is added whole and is dropped
// exactly once.
TEST(MessageOverlayThreads, PostingWhileTheMainThreadExpiresAndDraws)
{
    const bool drawing = prepareWidgetSpace();
    fakeNow = 0;
    statusOverlay = std::make_unique<CMessageOverlay>(100, 100, 1.0f, fakeClock);
    CMessageOverlay& panel = *statusOverlay;

    constexpr int threadCount = 4;
    constexpr int linesEach = 400;
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threadCount; ++t) {
        posters.emplace_back([t, &panel, &finished] {
            for (int i = 0; i < linesEach; ++i) {
                const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i);
                if (i % 2)
                    postMessage(line);
                else
                    panel.AddMessage(line);
            }
            ++finished;
        });
    }

    std::size_t dropped = 0;
    while (finished.load() < threadCount) {
        fakeNow += second / 2;
        dropped += panel.Expire();
        if (drawing)
            renderPanel(panel);
        const std::vector<std::string> lines = panel.Messages();
        for (const std::string& line : lines)
            ASSERT_EQ(line.rfind("thread ", 0), 0u) << line;
    }
    for (std::thread& t : posters)
        t.join();

    fakeNow += 10 * second;
    dropped += panel.Expire();
    EXPECT_EQ(dropped, static_cast<std::size_t>(threadCount * linesEach));
    EXPECT_TRUE(panel.Messages().empty());
    statusOverlay.reset();
}
