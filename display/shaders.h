// The GLSL sources that colour a frame through the palette, and the builder
// that turns a pair of them into a program object.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

// Vertex shader of the shared-texture program (GLSL 1.20): passes the
// texture coordinate attribute texc_in on as texc.
extern const char* const vertexShaderSource;
// Fragment shader of the shared-texture program (GLSL 1.30): reads the
// unsigned count from an integer texture.
extern const char* const fragmentShaderInteropSource;
// Fragment shader of the image program (GLSL 1.10): reads the count from a
// 16-bit normalized texture.
extern const char* const fragmentShaderImageSource;

// Creates a program, compiles and attaches the shaders whose length is not
// 0, links it, and writes each info log and a newline to standard output.
// `program` holds the handle as soon as it exists. A shader that does not
// compile or a program that does not link is deleted: `program` becomes 0
// and the result is false, so no caller draws with it.
bool buildShaderProgram(GLhandleARB& program, GLint vertexLength, const char* vertexSource,
                        GLint fragmentLength, const char* fragmentSource);

// Sets the uniforms both programs colour by: the counts on texture unit 0,
// the palette on unit 1, the palette's size and the largest count value.
// The program must be in use.
void setColouringUniforms(GLhandleARB program);
