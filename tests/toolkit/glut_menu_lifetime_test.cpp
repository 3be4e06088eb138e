// A menu callback may rebuild the very menu that invoked it through the
// parent's AddSubMenu. Run under AddressSanitizer, these tests show that the
// running callback and the old menu are not freed under it.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <memory>
#include <string>

#include "glut_menu_fixture.h"
#include "toolkit/glut_menu.h"
#include "toolkit/glut_menu_detail.h"

namespace {

using namespace GlutMenu;
using menutest::itemCentre;
using menutest::MenuTree;

// Rebuilds `slot` of `owner` with fresh labels each time it is chosen, then
// reads its own captured state, as a real rebuild does after the fact.
struct Rebuilder {
    Rebuilder(CGlutMenu* owner_, int slot_) : owner(owner_), slot(slot_) {}
    CGlutMenu* owner;
    int slot;
    int runs = 0;
    std::vector<int> chosen;

    MenuCallback make()
    {
        auto tag = std::make_shared<std::string>("captured state");
        return [this, tag](int& item, CGlutMenu* menu, void*) {
            chosen.push_back(item);
            ++runs;
            std::string first = "D";
            first += std::to_string(runs);
            owner->AddSubMenu(slot, {first, "E", "F"}, make(), "");
            // Both still alive: the callback object and the menu that called it.
            EXPECT_EQ(*tag, "captured state");
            EXPECT_EQ(menu->GetItemText(1), "E");
            EXPECT_GT(detail::retiredCount(), 0u);
        };
    }
};

TEST(GlutMenuLifetime, CallbackRebuildsItsOwnMenuFromTheKeyboard)
{
    MenuTree t;
    Rebuilder r(&t.bar, 3);
    t.bar.AddSubMenu(3, {"D0", "E", "F"}, r.make(), "");
    CGlutMenu* before = t.bar.GetSubMenu(3);

    t.bar.highlightedItem = 3;
    EXPECT_TRUE(t.key(GLFW_KEY_ENTER));  // opens Devices
    ASSERT_TRUE(before->visible);
    t.key(GLFW_KEY_DOWN);
    EXPECT_TRUE(t.key(GLFW_KEY_ENTER));  // E: the callback replaces Devices

    ASSERT_EQ(r.runs, 1);
    EXPECT_EQ(r.chosen[0], 1);
    EXPECT_EQ(detail::retiredCount(), 0u);  // freed once the event was over
    CGlutMenu* after = t.bar.GetSubMenu(3);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetItemText(0), "D1");
    EXPECT_FALSE(after->visible);
    EXPECT_FALSE(t.bar.subMenuOpen);
    EXPECT_TRUE(t.bar.visible);

    // The new menu works the same way.
    t.key(GLFW_KEY_ENTER);
    EXPECT_TRUE(t.key(GLFW_KEY_ENTER));
    EXPECT_EQ(r.runs, 2);
    EXPECT_EQ(t.bar.GetSubMenu(3)->GetItemText(0), "D2");
}

TEST(GlutMenuLifetime, CallbackRebuildsItsOwnMenuFromTheMouse)
{
    MenuTree t;
    Rebuilder r(&t.bar, 3);
    t.bar.AddSubMenu(3, {"D0", "E", "F"}, r.make(), "");

    EXPECT_TRUE(t.click(itemCentre(t.bar, 3)));
    ASSERT_TRUE(t.bar.GetSubMenu(3)->visible);
    EXPECT_TRUE(t.click(itemCentre(*t.bar.GetSubMenu(3), 2)));

    ASSERT_EQ(r.runs, 1);
    EXPECT_EQ(r.chosen[0], 2);
    EXPECT_EQ(detail::retiredCount(), 0u);
    EXPECT_EQ(t.bar.GetSubMenu(3)->GetItemText(0), "D1");
    EXPECT_FALSE(t.bar.subMenuOpen);
    EXPECT_TRUE(t.bar.visible);
}

TEST(GlutMenuLifetime, CallbackRebuildsAnAncestorOfItsMenu)
{
    // B1/B2 hang from File; their callback replaces File (and with it
    // themselves).
    MenuTree t;
    Rebuilder r(&t.bar, 0);
    t.file()->AddSubMenu(1, {"D0", "E"}, r.make(), "");

    t.key(GLFW_KEY_ENTER);
    t.key(GLFW_KEY_DOWN);
    t.key(GLFW_KEY_ENTER);
    t.key(GLFW_KEY_DOWN);
    EXPECT_TRUE(t.key(GLFW_KEY_ENTER));

    ASSERT_EQ(r.runs, 1);
    EXPECT_EQ(detail::retiredCount(), 0u);
    EXPECT_EQ(t.file()->GetItemText(0), "D1");
    EXPECT_FALSE(t.bar.subMenuOpen);
}

TEST(GlutMenuLifetime, ReplacingOutsideAnEventFreesAtOnce)
{
    MenuTree t;
    t.bar.AddSubMenu(1, {"Q"}, t.record, "");
    EXPECT_EQ(detail::retiredCount(), 0u);
    EXPECT_EQ(t.palette()->GetItemText(0), "Q");
}

}  // namespace
