// A small menu tree for the menu tests: a bar "File", "Palette", "Zoom",
// "Devices"; File is a list "Alpha", "Beta", "Gamma", "Delta" whose "Beta"
// opens "B1", "B2"; Palette is a list "P0", "P1". Every menu records the
// calls of its callback.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "toolkit/glut_menu.h"
#include "toolkit/text.h"

namespace menutest {

using GlutMenu::CGlutMenu;

struct Call {
    int item;
    CGlutMenu* menu;
};

struct MenuTree {
    CGlutMenu bar;
    std::vector<Call> calls;
    MenuCallback record = [this](int& item, CGlutMenu* menu, void*) {
        calls.push_back({item, menu});
    };

    explicit MenuTree(int width = 1024, int height = 768)
    {
        bar.Init(width, height, 0, 0, "Menu Bar", {"File", "Palette", "Zoom", "Devices"}, true,
                 "CharisSILR.ttf");
        bar.callback = record;
        bar.visible = true;
        bar.AddSubMenu(0, {"Alpha", "Beta", "Gamma", "Delta"}, record, "");
        file()->AddSubMenu(1, {"B1", "B2"}, record, "");
        bar.AddSubMenu(1, {"P0", "P1"}, record, "");
    }
    MenuTree(const MenuTree&) = delete;
    MenuTree& operator=(const MenuTree&) = delete;

    CGlutMenu* file() const { return bar.GetSubMenu(0); }
    CGlutMenu* beta() const { return file()->GetSubMenu(1); }
    CGlutMenu* palette() const { return bar.GetSubMenu(1); }

    bool key(int k) { return bar.KeyboardCallback(k, 0); }
    bool click(std::pair<int, int> at) { return bar.MouseCallback(0, 0, at.first, at.second); }
};

// Centre of item j's rectangle, in widget-space pixels.
inline std::pair<int, int> itemCentre(const CGlutMenu& m, int j)
{
    int hx = 0, hy = 0, x2 = 0, y2 = 0;
    m.GetItemPosition(j, hx, hy);
    if (m.horizontal) {
        m.GetItemExtent(j, x2, y2, hy);
        return {(hx + x2) / 2, (hy + y2) / 2};
    }
    const int top = hy - static_cast<int>(lineHeight);
    m.GetItemExtent(j, x2, y2, top);
    return {(hx + x2) / 2, (top + y2) / 2};
}

}  // namespace menutest
