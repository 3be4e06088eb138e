// Menu drawing in a real window (Xvfb + Mesa), checked with glReadPixels,
// and mouse positions scaled through the root's window.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "glut_menu_fixture.h"
#include "toolkit_gl.h"
#include "toolkit/glut_menu.h"
#include "toolkit/glut_menu_detail.h"
#include "toolkit/text.h"
#include "support/window_tests.h"

namespace {

using namespace GlutMenu;
using menutest::itemCentre;
using menutest::MenuTree;

constexpr int kW = toolkittest::windowWidth, kH = toolkittest::windowHeight;

struct Rgb {
    int r, g, b;
};

class GlutMenuRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!toolkittest::glWindow().ok())
            ZENTROP_WINDOW_TEST_CANNOT_RUN("no display");
    }

    void draw(CGlutMenu& root)
    {
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        root.Render();
        glFinish();
    }

    Rgb pixel(int x, int y) const
    {
        unsigned char rgb[3] = {0, 0, 0};
        toolkittest::glWindow().readPixel(x, y, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    // Brightest red in a rectangle (inclusive), to find label ink.
    int maxRed(int x0, int y0, int x1, int y1) const
    {
        int best = 0;
        for (int yy = y0; yy <= y1; ++yy)
            for (int xx = x0; xx <= x1; ++xx)
                best = std::max(best, pixel(xx, yy).r);
        return best;
    }

};

void expectNear(Rgb got, Rgb want, const char* what)
{
    EXPECT_NEAR(got.r, want.r, 3) << what;
    EXPECT_NEAR(got.g, want.g, 3) << what;
    EXPECT_NEAR(got.b, want.b, 3) << what;
}

// Translucent colours over the black background, and over each other.
const Rgb kBox{0, 0, 178};                 // (0, 0, 1, 0.7)
const Rgb kHighlightOnBox{143, 143, 54};   // (0.8, 0.8, 0, 0.7) over kBox

TEST_F(GlutMenuRender, BoxesHighlightDimmedLabelsAndTicks)
{
    MenuTree t(kW, kH);
    t.bar.window = toolkittest::glWindow().window();
    t.file()->SetEnabled(2, false);
    t.file()->SetTick(3, true);
    t.bar.SetTick(2, true);  // bars show no ticks
    t.key(GLFW_KEY_ENTER);        // File open, Alpha highlighted
    t.key(GLFW_KEY_DOWN);
    t.key(GLFW_KEY_DOWN);
    t.key(GLFW_KEY_DOWN);         // Delta highlighted
    t.key(GLFW_KEY_UP);
    t.key(GLFW_KEY_UP);           // Beta highlighted
    draw(t.bar);

    const CGlutMenu& file = *t.file();
    const int lh = static_cast<int>(lineHeight);
    auto rowTop = [&](int i) {
        int hx = 0, hy = 0;
        file.GetItemPosition(i, hx, hy);
        return hy - lh;
    };

    // The bar's box runs to the right edge; its highlight covers File.
    expectNear(pixel(kW - 5, lh / 2), kBox, "bar box");
    int bx = 0, by = 0, bx2 = 0, by2 = 0;
    t.bar.GetItemPosition(0, bx, by);
    t.bar.GetItemExtent(0, bx2, by2, by);
    expectNear(pixel(bx2 - 2, by2 + 1), kHighlightOnBox, "bar highlight");

    // List rows: the highlighted one (Beta) and a plain one (Alpha), just
    // below the row's top, above the glyphs.
    expectNear(pixel(static_cast<int>(file.x) + 2, rowTop(0) + 1), kBox, "list box");
    expectNear(pixel(static_cast<int>(file.x) + 2, rowTop(1) + 1), kHighlightOnBox,
               "list highlight");
    expectNear(pixel(static_cast<int>(file.x) + file.width + 5, rowTop(0) + 1), {0, 0, 0},
               "outside the list");

    // Ink of an available label is full white, of an unavailable one 60 %.
    const int x1 = static_cast<int>(file.x) + file.width - 1;
    const int alphaInk = maxRed(static_cast<int>(file.x), rowTop(0), x1, rowTop(0) + lh - 1);
    const int gammaInk = maxRed(static_cast<int>(file.x), rowTop(2), x1 - 40, rowTop(2) + lh - 1);
    EXPECT_GE(alphaInk, 245);
    EXPECT_NEAR(gammaInk, 153, 6);

    // The tick of Delta: a point half-way along its first stroke, drawn
    // 3 pixels wide; Gamma, unticked, shows box colour there.
    const float a = charAdvance('H');
    auto tickPoint = [&](int i) {
        int hx = 0, hy = 0;
        file.GetItemPosition(i, hx, hy);
        const float right = static_cast<float>(hx + file.width);
        const float px = right - 0.5f * (0.7f + 0.375f) * a;
        const float py = static_cast<float>(hy) - 0.5f * (0.5f + 0.02f) * lineHeight;
        return std::pair<int, int>{static_cast<int>(std::lround(px)),
                                   static_cast<int>(std::lround(py))};
    };
    const auto [tx, ty] = tickPoint(3);
    EXPECT_GE(pixel(tx, ty).r, 200) << "tick";
    const auto [ux, uy] = tickPoint(2);
    expectNear(pixel(ux, uy), kBox, "no tick");

    // Beta has a sub-menu: an arrow in the last "H" width of its row.
    int hx = 0, hy = 0;
    file.GetItemPosition(1, hx, hy);
    const int ax = static_cast<int>(static_cast<float>(hx + file.width) - 0.5f * a);
    const int ay = static_cast<int>(static_cast<float>(hy) - 0.5f * lineHeight);
    EXPECT_GE(pixel(ax, ay).r, 200) << "arrow";
}

TEST_F(GlutMenuRender, ACutListKeepsItsTickColumnAndASubMenuOverItIsOnTop)
{
    MenuTree t(kW, kH);
    t.bar.window = toolkittest::glWindow().window();
    const float a = charAdvance('H');
    const std::string half(static_cast<std::size_t>(0.5f * kW / charAdvance('W')), 'W');
    t.bar.AddSubMenu(3, {std::string(300, 'W'), "Ticked", "More"}, t.record, "");
    CGlutMenu& list = *t.bar.GetSubMenu(3);
    list.SetTick(1, true);
    list.AddSubMenu(2, {"S1", half}, t.record, "");
    CGlutMenu& sub = *list.GetSubMenu(2);
    ASSERT_EQ(list.x + static_cast<float>(list.width), static_cast<float>(kW));
    ASSERT_LT(sub.x, list.x + static_cast<float>(list.width));  // moved over the list

    t.bar.highlightedItem = 3;
    t.key(GLFW_KEY_ENTER);
    t.key(GLFW_KEY_DOWN);
    t.key(GLFW_KEY_DOWN);
    t.key(GLFW_KEY_ENTER);
    ASSERT_TRUE(sub.visible);
    draw(t.bar);

    const int lh = static_cast<int>(lineHeight);
    const int top = static_cast<int>(list.y);
    const int right = kW - 1;
    // The long label's ink stops before the tick column; the tick is drawn.
    EXPECT_LT(maxRed(right - static_cast<int>(0.7f * a) + 1, top, right, top + lh - 1), 60);
    const int tx = static_cast<int>(std::lround(kW - 0.5f * (0.7f + 0.375f) * a));
    const int ty = static_cast<int>(std::lround(list.y + lineHeight * (2.0f - 0.26f)));
    EXPECT_GE(pixel(tx, ty).r, 200) << "tick";

    // Where the sub-menu covers the list its labels are in full white, and a
    // click there goes to it.
    const int sx = static_cast<int>(sub.x);
    const int sy = static_cast<int>(sub.y);
    EXPECT_GE(maxRed(sx, sy, sx + static_cast<int>(charAdvance('S') * 2.0f), sy + lh - 1), 245);
    EXPECT_TRUE(t.click({sx + 2, sy + lh / 2}));
    ASSERT_EQ(t.calls.size(), 1u);
    EXPECT_EQ(t.calls[0].menu, &sub);
    EXPECT_EQ(t.calls[0].item, 0);
}

TEST_F(GlutMenuRender, HiddenMenusDrawNothing)
{
    MenuTree t(kW, kH);
    t.bar.visible = false;
    draw(t.bar);
    expectNear(pixel(kW - 5, static_cast<int>(lineHeight) / 2), {0, 0, 0}, "hidden bar");
}

TEST_F(GlutMenuRender, LongLabelsScrollEveryIntervalAndShortOnesDoNot)
{
    MenuTree t(kW, kH);
    CGlutMenu& file = *t.file();
    const int m = file.maxVisibleChars;
    file.SetItemText(0, std::string(static_cast<std::size_t>(m), 'i'));
    file.visible = true;

    // The clock steps once per interval, not once per label or per frame.
    // An hour's interval: a busy machine can take longer than the usual
    // 0.3 s between two draws, never that long.
    file.scrollInterval = 3600.0;
    file.lastScrollTime = glfwGetTime();
    const int start = file.scrollOffset;
    t.bar.visible = true;
    t.bar.subMenuOpen = true;
    t.bar.openItem = 0;
    draw(t.bar);
    EXPECT_EQ(file.scrollOffset, start);
    file.lastScrollTime = glfwGetTime() - 3600.01;
    draw(t.bar);
    EXPECT_EQ(file.scrollOffset, start + 1);
    draw(t.bar);
    EXPECT_EQ(file.scrollOffset, start + 1);

    // What is shown, for a label of exactly m characters and of m + 1.
    const std::string exact(static_cast<std::size_t>(m), 'x');
    std::string longer = exact + "y";
    longer[0] = 'a';
    EXPECT_EQ(detail::visibleLabel(exact, m, 5), exact);
    EXPECT_EQ(detail::visibleLabel(longer, m, 0), longer.substr(0, m));
    EXPECT_EQ(detail::visibleLabel(longer, m, 1), longer.substr(1, m));
    EXPECT_EQ(detail::visibleLabel(longer, m, 2), longer.substr(2) + "a");
    EXPECT_EQ(detail::visibleLabel(longer, m, m + 1), longer.substr(0, m));  // wraps round
    EXPECT_EQ(detail::visibleLabel("abcd", 3, -1), "dab");
}

TEST_F(GlutMenuRender, SubMenusScaleMouseThroughTheRootWindow)
{
    // The tree is built before the bar has a window; the widget space is half
    // the framebuffer, so window positions are twice the widget positions.
    MenuTree t(kW / 2, kH / 2);
    EXPECT_EQ(t.file()->window, nullptr);
    t.bar.window = toolkittest::glWindow().window();

    const auto [bx, by] = itemCentre(t.bar, 1);
    EXPECT_TRUE(t.click({2 * bx, 2 * by}));
    ASSERT_TRUE(t.palette()->visible);
    const auto [px, py] = itemCentre(*t.palette(), 1);
    EXPECT_TRUE(t.click({2 * px, 2 * py}));
    ASSERT_EQ(t.calls.size(), 1u);
    EXPECT_EQ(t.calls[0].menu, t.palette());
    EXPECT_EQ(t.calls[0].item, 1);
}

}  // namespace
