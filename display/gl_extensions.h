// OpenGL extension test.
#pragma once

// Whether the current context's extension string lists `name` as a whole word.
bool isExtensionSupported(const char* name);

// The same test on a given extension string (no GL call).
bool extensionListed(const char* extensions, const char* name);
