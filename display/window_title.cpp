#include "display/window_title.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include "compute/compute_state.h"
#include "display/display_state.h"
#include "platform/text.h"

std::string makeWindowTitle()
{
    // Paths hold native bytes; the title shows them as UTF-8, so a name that
    // is not valid UTF-8 still yields a title (with replacement characters).
    const std::string filePart = platform::pathToUtf8(currentFileName);

    GLint red = 0, green = 0, blue = 0;
    if (glfwGetCurrentContext()) {
        glGetIntegerv(GL_RED_BITS, &red);
        glGetIntegerv(GL_GREEN_BITS, &green);
        glGetIntegerv(GL_BLUE_BITS, &blue);
    }
    tenBitColour = red == 10 && green == 10 && blue == 10;

    return "Zentrop with OpenCL V" + versionString + (tenBitColour ? " (10" : " (8") +
           "-bits per channel) :" + filePart;
}
