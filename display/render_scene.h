// One frame of the main loop: view, palette, wake-up of the compute
// dispatcher, the oldest computed frame not yet shown (one a frame, in the
// order they were computed) through the palette, the zoom rectangle, the
// menu bar with any open dialog, the message panels, and the buffer swap.
// Main thread only, with the main window's context current.
#pragma once

// A frame is drawn (and swapped) only when what it would show differs from
// what was drawn last (display/drawn_state.h), or the caret's blink or a
// long label's scrolling is due to move; otherwise the window keeps its
// picture.
void renderScene();

// Draws the next frame whatever it shows: the window system lost the
// window's picture.
void requestRedraw();

// The first thing renderScene does, before it wakes the dispatcher: builds
// the palette on the first frame (asking, on an OpenCL device, for the
// run's first kernel build) and whenever the chosen type differs from the
// one built last, copying it into the live table. Sets `paletteChanged`,
// which the rest of the frame reads to upload the palette again.
void updateScenePalette();
