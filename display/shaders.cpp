/*
 * Holds the GLSL text that maps each pixel's iteration count to a palette colour, and builds
 * program objects from it through the ARB shader-object entry points. buildShaderProgram compiles
 * each given shader with addShader, links, and judges success by objectStatus;
 * setColouringUniforms then points the samplers at the texture units that the texture set-up
 * binds.
 */
#include "display/shaders.h"

#include <cstring>
#include <iostream>
#include <vector>

#include "compute/compute_state.h"
#include "display/display_state.h"
#include "platform/gl_procs.h"

// Both fragment shaders turn the count into a palette coordinate at the
// centre of texel (count mod 1024). Sampling exactly at the texel's left
// edge, as count / 1024 would, lets rounding pick the entry before.
const char* const vertexShaderSource = R"(
    #version 120
    attribute vec2 texc_in;
    varying vec2 texc;
    void main()
    {
        texc = texc_in;
        gl_Position = ftransform();
    }
)";

// Reads the count straight from the integer texture's red channel. For example, a count of 1500
// gives 1500 mod 1024 = 476 and a coordinate of 476.5 / 1024, the centre of palette texel 476.
const char* const fragmentShaderInteropSource = R"(
    #version 130
    uniform usampler2D luminance;
    uniform sampler1D palette;
    uniform float max_colours;
    uniform float ushort_max;
    in vec2 texc;
    out vec4 pixel_colour;
    void main()
    {
        uint iters = texture(luminance, texc).r;
        float coord = (mod(float(iters), max_colours) + 0.5) / max_colours;
        pixel_colour = texture(palette, coord);
    }
)";

// The image program is built with no vertex shader, so gl_TexCoord[0] is the coordinate given for
// texture unit 0. Alpha is forced to 1 whatever the palette texel holds.
const char* const fragmentShaderImageSource = R"(
    #version 110
    uniform sampler2D luminance;
    uniform sampler1D palette;
    uniform float max_colours;
    uniform float ushort_max;
    void main()
    {
        // The normalized red channel times 65535 is the count, up to rounding.
        float count = floor(texture2D(luminance, gl_TexCoord[0].xy).r * ushort_max + 0.5);
        float iters = (mod(count, max_colours) + 0.5) / max_colours;
        vec4 colour = texture1D(palette, iters);
        colour.a = 1.0;
        gl_FragColor = colour;
    }
)";

namespace {

// The log buffer's size in characters. Longer logs are cut off.
constexpr GLsizei infoLogSize = 65536;

// The buffer starts zeroed and at most infoLogSize - 1 characters are asked for, so the text stays
// terminated. An empty log prints only the newline.
void printInfoLog(GLhandleARB object)
{
    std::vector<GLcharARB> log(infoLogSize, 0);
    GLsizei length = 0;
    zgl::glGetInfoLogARB(object, infoLogSize - 1, &length, log.data());
    std::cout << log.data() << std::endl;
}

// Reads a status of a shader or program object. Without the query entry
// point the status cannot be read; the object is then taken as usable.
bool objectStatus(GLhandleARB object, GLenum status)
{
    // The entry point is looked up once, on the first call, and then reused for every object.
    static const auto getParameter = reinterpret_cast<PFNGLGETOBJECTPARAMETERIVARBPROC>(
        platform::glProcAddress("glGetObjectParameterivARB"));
    if (!getParameter)
        return true;
    // Starting from GL_FALSE means that a query which writes nothing reads as a failure.
    GLint value = GL_FALSE;
    getParameter(object, status, &value);
    return value == GL_TRUE;
}

// The shader goes into `shaders` before it is compiled, so that a failed build can delete it along
// with the program.
bool addShader(GLhandleARB program, GLenum kind, GLint length, const char* source,
               std::vector<GLhandleARB>& shaders)
{
    const GLhandleARB shader = zgl::glCreateShaderObjectARB(kind);
    shaders.push_back(shader);
    zgl::glAttachObjectARB(program, shader);
    const GLcharARB* text = source;
    zgl::glShaderSourceARB(shader, 1, &text, &length);
    zgl::glCompileShaderARB(shader);
    printInfoLog(shader);
    return objectStatus(shader, GL_OBJECT_COMPILE_STATUS_ARB);
}

}  // namespace

bool buildShaderProgram(GLhandleARB& program, GLint vertexLength, const char* vertexSource,
                        GLint fragmentLength, const char* fragmentSource)
{
    program = zgl::glCreateProgramObjectARB();
    std::vector<GLhandleARB> shaders;
    bool ok = true;
    // addShader is evaluated before `ok`, so every shader is compiled and its log printed even
    // after an earlier one failed.
    if (vertexLength != 0)
        ok = addShader(program, GL_VERTEX_SHADER_ARB, vertexLength, vertexSource, shaders) && ok;
    if (fragmentLength != 0)
        ok = addShader(program, GL_FRAGMENT_SHADER_ARB, fragmentLength, fragmentSource, shaders) &&
             ok;
    // The link is tried even after a failed compile, so its log is printed too.
    zgl::glLinkProgramARB(program);
    printInfoLog(program);
    ok = objectStatus(program, GL_OBJECT_LINK_STATUS_ARB) && ok;
    // On success the shaders stay attached and are not deleted.
    if (!ok) {
        for (GLhandleARB shader : shaders)
            zgl::glDeleteObjectARB(shader);
        zgl::glDeleteObjectARB(program);
        program = 0;
    }
    return ok;
}

// Units 0 and 1 match where the texture set-up binds the counts and the palette. max_colours is
// paletteEntryCount, 1024.
void setColouringUniforms(GLhandleARB program)
{
    zgl::glUniform1iARB(zgl::glGetUniformLocationARB(program, "luminance"), 0);
    zgl::glUniform1iARB(zgl::glGetUniformLocationARB(program, "palette"), 1);
    zgl::glUniform1fARB(zgl::glGetUniformLocationARB(program, "max_colours"),
                        static_cast<float>(paletteEntryCount));
    zgl::glUniform1fARB(zgl::glGetUniformLocationARB(program, "ushort_max"), 65535.0f);
}
