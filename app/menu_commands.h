// The commands of the menu bar and its File, Fractals, Julia, Barnsley and
// Palette menus, recognized by the chosen item's label, and the benchmark
// start. Main thread only.
#pragma once

#include "toolkit/glut_menu.h"

// The one callback of those menus: runs the action of the chosen item's
// label, refreshes the Palette ticks, and requests one frame when the action
// asked for one or the palette in use changed.
void mainMenuCallback(int& item, GlutMenu::CGlutMenu* menu, void* userData);

// Starts a benchmark pass over the fractal set from its first record, in
// synchronous mode and, on an OpenCL device, with sharing wherever it can be
// used. The stepper runs the pass and restores the settings at its end.
// Nothing happens while a benchmark runs.
void startBenchmark();
