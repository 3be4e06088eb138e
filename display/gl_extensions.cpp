#include "display/gl_extensions.h"

#include <GL/gl.h>
#include <cstring>

bool extensionListed(const char* extensions, const char* name)
{
    if (!name || !*name || std::strchr(name, ' '))
        return false;
    if (!extensions)
        return false;
    const size_t len = std::strlen(name);
    const char* start = extensions;
    for (;;) {
        const char* hit = std::strstr(start, name);
        if (!hit)
            return false;
        const char* after = hit + len;
        if ((hit == start || hit[-1] == ' ') && (*after == ' ' || *after == '\0'))
            return true;
        start = after;
    }
}

bool isExtensionSupported(const char* name)
{
    if (!name || !*name || std::strchr(name, ' '))
        return false;
    return extensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}
