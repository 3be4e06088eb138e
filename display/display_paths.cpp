/*
 * Carries out the three display paths with fixed-function OpenGL calls: the palette goes onto
 * texture unit 1, the image onto unit 0, and drawing uses a shader program or a display list. Each
 * draw and each image upload holds a TextureStateGuard while it runs, so enables and texture
 * bindings are back to their previous values when it returns. The shader program is not part of
 * that saved state, so the drawing functions clear it themselves.
 */
#include "display/display_paths.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "compute/compute_state.h"
#include "display/display_state.h"
#include "display/palette_entry.h"
#include "display/shaders.h"
#include "display/texture_state.h"

namespace {


// Saves the enables and texture units (bindings and the active unit) that
// a path changes, so text and rectangles drawn afterwards stay untextured.
class TextureStateGuard {
public:
    // GL_ENABLE_BIT covers the 1D and 2D texture enables, and GL_TEXTURE_BIT covers every unit's
    // bindings and the active unit; the pop at scope end undoes them on every return path.
    TextureStateGuard() { glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT); }
    ~TextureStateGuard() { glPopAttrib(); }
    TextureStateGuard(const TextureStateGuard&) = delete;
    TextureStateGuard& operator=(const TextureStateGuard&) = delete;
};

GLsizei sizeOf(std::size_t n)
{
    return static_cast<GLsizei>(n);
}

}  // namespace

void setImageView(std::size_t width, std::size_t height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Maps x 0..width-1 left to right and y 0..height-1 top to bottom, so for a width of 800,
    // pixel 799 lands on the right edge.
    glOrtho(0.0, static_cast<double>(width - 1), static_cast<double>(height - 1), 0.0, 1.0, -1.0);
}

void uploadPalette(const TextureState& textures, const std::uint16_t* palette, bool tenBit)
{
    // Three components of driver-chosen depth are 8 bits in Mesa.
    const GLint internalFormat = tenBit ? GL_RGB16 : 3;
    // The programs read the palette from unit 1; switching back to unit 0 keeps later image binds
    // on the image unit.
    zgl::glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, textures.paletteTexture());
    glTexImage1D(GL_TEXTURE_1D, 0, internalFormat, paletteEntryCount, 0, GL_RGB,
                 GL_UNSIGNED_SHORT, palette);
    zgl::glActiveTexture(GL_TEXTURE0);
}

void drawSharedTexture(const TextureState& textures, std::size_t index)
{
    TextureStateGuard guard;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_1D);
    zgl::glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.interopTex[index]);
    zgl::glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, textures.paletteTexture());

    // The guard does not save the program in use, so it is set here and cleared at the end.
    const GLhandleARB program = textures.programInterop;
    zgl::glUseProgramObjectARB(program);
    const GLint texcIn = zgl::glGetAttribLocationARB(program, "texc_in");
    setColouringUniforms(program);

    glBegin(GL_QUADS);
    // Each corner's texture coordinate is set before glVertex3f, because the vertex takes whatever
    // attribute values are current when it is issued.
    for (const QuadCorner& c : imageQuad(textures.width, textures.height)) {
        // A negative location (attribute optimized away) would be an error.
        if (texcIn >= 0)
            zgl::glVertexAttrib2fARB(static_cast<GLuint>(texcIn), c.s, c.t);
        glVertex3f(c.x, c.y, 0.0f);
    }
    glEnd();
    zgl::glUseProgramObjectARB(0);
}

void uploadImageTexture(const TextureState& textures, const std::uint16_t* image)
{
    TextureStateGuard guard;
    zgl::glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.imageTexture());
    // One 16-bit red channel per pixel carries the count unchanged to the shader.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, sizeOf(textures.width), sizeOf(textures.height), 0,
                 GL_RED, GL_UNSIGNED_SHORT, image);
}

void drawImageTexture(const TextureState& textures)
{
    TextureStateGuard guard;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_1D);
    glCallList(textures.listShader);
    // Cleared after the list, because the guard does not restore the program in use.
    zgl::glUseProgramObjectARB(0);
}

void emulatePalette(const std::uint16_t* image, const std::uint16_t* palette,
                    std::uint16_t* staging, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        // Each entry takes three values, so a count of 1500 selects entry 1500 & 1023 = 476, which
        // starts at palette + 1428.
        const std::uint16_t* entry = palette + 3 * (image[i] & lastPaletteEntry);
        std::uint16_t* out = staging + 4 * i;
        out[0] = entry[0];
        out[1] = entry[1];
        out[2] = entry[2];
        out[3] = 65535;
    }
}

void uploadPaletteEmulation(const TextureState& textures, const std::uint16_t* staging)
{
    TextureStateGuard guard;
    // The unit switch needs the fetched entry point, which is null when shaders are not available.
    if (textures.shadersAvailable)
        zgl::glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.imageTexture());
    // The 16-bit RGBA format matches the four values per pixel that emulatePalette writes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sizeOf(textures.width), sizeOf(textures.height), 0,
                 GL_RGBA, GL_UNSIGNED_SHORT, staging);
}

void drawPaletteEmulation(const TextureState& textures)
{
    TextureStateGuard guard;
    if (textures.shadersAvailable)
        zgl::glActiveTexture(GL_TEXTURE0);
    glCallList(textures.listPlain);
}
