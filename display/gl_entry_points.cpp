/*
 * Fills the zgl pointers by looking each one up through platform::glProcAddress, which needs a
 * current context; it has to run before any of the pointers is called.
 */
#include "display/gl_entry_points.h"

#include "platform/gl_procs.h"

namespace zgl {

void loadShaderEntryPoints()
{
// Stringizing the name makes each pointer look up its own symbol and be cast to its own declared
// type.
#define ZENTROP_FETCH(name) name = reinterpret_cast<decltype(name)>(platform::glProcAddress(#name))
    ZENTROP_FETCH(glCreateProgramObjectARB);
    ZENTROP_FETCH(glCreateShaderObjectARB);
    ZENTROP_FETCH(glDeleteObjectARB);
    ZENTROP_FETCH(glAttachObjectARB);
    ZENTROP_FETCH(glShaderSourceARB);
    ZENTROP_FETCH(glCompileShaderARB);
    ZENTROP_FETCH(glLinkProgramARB);
    ZENTROP_FETCH(glGetInfoLogARB);
    ZENTROP_FETCH(glUseProgramObjectARB);
    ZENTROP_FETCH(glGetUniformLocationARB);
    ZENTROP_FETCH(glGetAttribLocationARB);
    ZENTROP_FETCH(glUniform1fARB);
    ZENTROP_FETCH(glUniform1iARB);
    ZENTROP_FETCH(glVertexAttrib2fARB);
    ZENTROP_FETCH(glActiveTexture);
    ZENTROP_FETCH(glMultiTexCoord2f);
#undef ZENTROP_FETCH
}

}  // namespace zgl
