/*
 * Creates and deletes the OpenGL objects the display paths draw with: the ring of shared textures,
 * the image and palette textures, the two shader programs, and two display lists that each draw
 * the image quad. initialiseTextures runs once until releaseTextures resets it. Its steps depend
 * on shadersAvailable, which buildPrograms may clear partway through. Resetting imageHolds and
 * paletteCurrent makes the first frame after set-up upload both the counts and the palette.
 */
#include "display/texture_state.h"

#include <GLFW/glfw3.h>

#include <cstring>
#include <iostream>

#include "compute/compute_state.h"
#include "display/gl_entry_points.h"
#include "display/shaders.h"

namespace {

// Nearest filtering keeps a texel's value whole, so counts and palette entries are never blended
// with their neighbours. GL_DECAL lets the texture colour replace the fragment's.
void setNearestRepeatParameters(GLenum target)
{
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glTexParameterf(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameterf(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameterf(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
}

void setImageParameters()
{
    setNearestRepeatParameters(GL_TEXTURE_2D);
    // Only the 2D image clamps along T; S repeats, as in the shared parameters.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

GLint sourceLength(const char* text)
{
    return static_cast<GLint>(std::strlen(text));
}

}  // namespace

// The lengths are measured with strlen because buildShaderProgram skips any shader whose length is
// 0.
ShaderSources programShaderSources()
{
    return {sourceLength(vertexShaderSource), vertexShaderSource,
            sourceLength(fragmentShaderInteropSource), fragmentShaderInteropSource,
            sourceLength(fragmentShaderImageSource), fragmentShaderImageSource};
}

// Texture coordinates run from 0 to 1 while the vertices run in pixels. For example, 800 x 600
// puts corner (1, 1) at (799, 599).
std::array<QuadCorner, 4> imageQuad(std::size_t width, std::size_t height)
{
    const float right = static_cast<float>(width - 1);
    const float bottom = static_cast<float>(height - 1);
    return {{{0, 0, 0, 0}, {1, 0, right, 0}, {1, 1, right, bottom}, {0, 1, 0, bottom}}};
}

// Only sizes the name tables with zeros. No OpenGL call is made until initialiseTextures.
TextureState::TextureState(std::size_t width, std::size_t height, HostImages* hostImages)
    : width(width), height(height), displayTex(2, 0), interopTex(interopTextureCount, 0),
      hostImages(hostImages)
{
}

TextureState::~TextureState()
{
    releaseTextures();
}

void TextureState::initialiseTextures()
{
    initialiseTextures(programShaderSources());
}

void TextureState::initialiseTextures(const ShaderSources& sources)
{
    if (initialised)
        return;
    std::cout << "Initialising texture " << std::endl;

    // Set-up enables textures on both units; whatever is drawn next must
    // not be textured by accident. Only the enables are restored: the
    // texture group would also undo the environment modes set here.
    glPushAttrib(GL_ENABLE_BIT);
    // The textures must exist before the palette texture is set up and before the lists capture
    // their names.
    createTextures();
    if (shadersAvailable) {
        setUpPaletteTexture();
        buildPrograms(sources);
    }
    // This is checked again because buildPrograms may have cleared shadersAvailable, and then no
    // shader list is recorded.
    if (shadersAvailable)
        recordShaderList();
    recordPlainList();
    glPopAttrib();

    imageHolds = ImageContent::nothing;
    paletteCurrent = false;
    initialised = true;
}

// The shared textures (each loaded from its host image, when there is one)
// and the image texture.
void TextureState::createTextures()
{
    // Re-sizing here restores the tables that releaseTextures cleared.
    interopTex.assign(interopTextureCount, 0);
    displayTex.assign(2, 0);
    glGenTextures(static_cast<GLsizei>(interopTex.size()), interopTex.data());
    glGenTextures(static_cast<GLsizei>(displayTex.size()), displayTex.data());

    const GLsizei w = static_cast<GLsizei>(width);
    const GLsizei h = static_cast<GLsizei>(height);
    for (std::size_t i = 0; i < interopTex.size(); ++i) {
        if (shadersAvailable)
            zgl::glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, interopTex[i]);
        setImageParameters();
        // Without a host image, storage is allocated with its contents undefined.
        const std::uint16_t* host =
            hostImages && i < hostImages->size() ? (*hostImages)[i].get() : nullptr;
        // An unsigned-integer format with four 16-bit channels, which the interop shader's
        // usampler2D needs. Only red is read.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16UI, w, h, 0, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT,
                     host);
        glEnable(GL_TEXTURE_2D);
    }

    if (shadersAvailable)
        zgl::glActiveTexture(GL_TEXTURE0);
    // No storage is given to the image texture here. uploadImageTexture loads it when a frame is
    // drawn.
    glBindTexture(GL_TEXTURE_2D, imageTexture());
    setImageParameters();
}

void TextureState::setUpPaletteTexture()
{
    // The palette lives on unit 1, and the active unit goes back to 0 afterwards, so later binds
    // land on unit 0.
    zgl::glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, paletteTexture());
    setNearestRepeatParameters(GL_TEXTURE_1D);
    glEnable(GL_TEXTURE_1D);
    zgl::glActiveTexture(GL_TEXTURE0);
}

void TextureState::buildPrograms(const ShaderSources& sources)
{
    const bool interopBuilt =
        buildShaderProgram(programInterop, sources.vertexLength, sources.vertex,
                           sources.interopFragmentLength, sources.interopFragment);
    const bool imageBuilt = buildShaderProgram(programImage, 0, nullptr,
                                               sources.imageFragmentLength, sources.imageFragment);
    // If either program fails, both are dropped; buildShaderProgram has already set the failed one
    // to 0.
    if (interopBuilt && imageBuilt)
        return;
    // Drawing with a broken program shows nothing useful: fall back to the
    // palette emulation for the whole run.
    if (programInterop)
        zgl::glDeleteObjectARB(programInterop);
    if (programImage)
        zgl::glDeleteObjectARB(programImage);
    programInterop = programImage = 0;
    shadersAvailable = false;
    std::cout << "Shader programs could not be built, using palette emulation" << std::endl;
}

// The image quad drawn through the image program, counts on unit 0 and
// the palette on unit 1.
void TextureState::recordShaderList()
{
    // The uniforms are recorded inside the list after the program is put in use, because
    // setColouringUniforms needs the program active. The list ends with no program, unit 0 active
    // and texturing off, so later drawing is untextured.
    listShader = glGenLists(1);
    glNewList(listShader, GL_COMPILE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_1D);
    zgl::glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, imageTexture());
    zgl::glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, paletteTexture());
    zgl::glUseProgramObjectARB(programImage);
    setColouringUniforms(programImage);
    glBegin(GL_QUADS);
    for (const QuadCorner& c : imageQuad(width, height)) {
        // The coordinate goes to unit 0, where the image shader reads gl_TexCoord[0].
        zgl::glMultiTexCoord2f(GL_TEXTURE0, c.s, c.t);
        glVertex3f(c.x, c.y, 0.0f);
    }
    glEnd();
    zgl::glUseProgramObjectARB(0);
    zgl::glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glEndList();
}

// The image quad with fixed-function texturing, for the palette emulation.
void TextureState::recordPlainList()
{
    listPlain = glGenLists(1);
    glNewList(listPlain, GL_COMPILE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, imageTexture());
    glBegin(GL_QUADS);
    for (const QuadCorner& c : imageQuad(width, height)) {
        glTexCoord2f(c.s, c.t);
        glVertex3f(c.x, c.y, 0.0f);
    }
    glEnd();
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glEndList();
}

void TextureState::releaseTextures()
{
    // The GL objects are deleted only when a context is current. Otherwise their names are just
    // forgotten.
    if (initialised && glfwGetCurrentContext()) {
        // listShader is 0 when no shader list was recorded.
        if (listShader)
            glDeleteLists(listShader, 1);
        glDeleteLists(listPlain, 1);
        // When the build failed, buildPrograms has already deleted the programs.
        if (shadersAvailable) {
            zgl::glDeleteObjectARB(programInterop);
            zgl::glDeleteObjectARB(programImage);
        }
        glDeleteTextures(static_cast<GLsizei>(displayTex.size()), displayTex.data());
        glDeleteTextures(static_cast<GLsizei>(interopTex.size()), interopTex.data());
    }
    // The state is reset in every case, so a later initialiseTextures builds everything again.
    initialised = false;
    imageHolds = ImageContent::nothing;
    paletteCurrent = false;
    listShader = listPlain = 0;
    programInterop = programImage = 0;
    displayTex.clear();
    interopTex.clear();
}
