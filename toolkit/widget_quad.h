// A filled rectangle in the widget space, for the menus and the text boxes.
#pragma once

// One GL_QUADS quad in the plane z = -1 in the current colour, corners in
// the order (x0, y0), (x1, y0), (x1, y1), (x0, y1). Main thread, inside a
// widget pass.
void fillQuad(float x0, float y0, float x1, float y1);
