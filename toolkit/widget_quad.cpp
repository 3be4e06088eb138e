/*
 * Fills a rectangle as one immediate-mode quad in the caller's colour and widget space.
 */
#include "toolkit/widget_quad.h"

#include <GL/gl.h>

void fillQuad(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    // The corners run round the rectangle, so the quad never crosses itself.
    glVertex3f(x0, y0, -1.0f);
    glVertex3f(x1, y0, -1.0f);
    glVertex3f(x1, y1, -1.0f);
    glVertex3f(x0, y1, -1.0f);
    glEnd();
}
