/*
 * Tests whole-word membership of an extension name, either in a given string or in the current
 * context's list.
 */
#include "display/gl_extensions.h"

#include <GL/gl.h>
#include <cstring>
#include <initializer_list>

bool extensionListed(const char* extensions, const char* name)
{
    // An empty name, or one containing a space, could match across word boundaries, so it never
    // counts as listed.
    if (!name || !*name || std::strchr(name, ' '))
        return false;
    if (!extensions)
        return false;
    const size_t len = std::strlen(name);
    // For GL_ARB_foo in "GL_ARB_foobar GL_ARB_foo", the first hit is rejected because 'b' follows
    // it; the search resumes after that hit and accepts the second one, which the terminator
    // follows.
    for (const char* hit = std::strstr(extensions, name); hit; hit = std::strstr(hit + len, name)) {
        // A word starts the string or follows a space; the end of a rejected
        // match is no word start.
        const char* after = hit + len;
        if ((hit == extensions || hit[-1] == ' ') && (*after == ' ' || *after == '\0'))
            return true;
    }
    return false;
}

bool isExtensionSupported(const char* name)
{
    if (!name || !*name || std::strchr(name, ' '))
        return false;
    return extensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

bool shaderExtensionsSupported()
{
    for (const char* name : {"GL_ARB_shader_objects", "GL_ARB_fragment_shader",
                             "GL_ARB_vertex_shader", "GL_ARB_shading_language_100"})
        if (!isExtensionSupported(name))
            return false;
    return true;
}
