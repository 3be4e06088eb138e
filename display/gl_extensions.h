// OpenGL extension test.
#pragma once

// Whether the current context's extension string lists `name` as a whole word.
bool isExtensionSupported(const char* name);

// Whether the current context offers the four ARB extensions the GLSL path
// needs: shader objects, fragment and vertex shaders, shading language 1.00.
bool shaderExtensionsSupported();

// The same test on a given extension string (no GL call).
bool extensionListed(const char* extensions, const char* name);
