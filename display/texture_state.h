// The OpenGL objects through which a computed frame reaches the window: the
// palette texture, the image texture, the ring of shared integer textures
// the OpenCL kernel writes, the two GLSL programs and the two display lists
// that draw the image as one quad. Main thread, main context current; the
// frame step, on its own thread, reads only `initialised` and, once that is
// set, the shared textures' names.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/host_image.h"

// The three shader texts a texture state builds its programs from; each
// length is the text's own length (0: no shader of that kind).
struct ShaderSources {
    GLint vertexLength;
    const char* vertex;
    GLint interopFragmentLength;
    const char* interopFragment;
    GLint imageFragmentLength;
    const char* imageFragment;
};

// The sources the program carries.
ShaderSources programShaderSources();

struct TextureState {
    using HostImages = std::vector<HostImage>;

    // Takes the image size once; it never changes afterwards.
    TextureState(std::size_t width, std::size_t height, HostImages* hostImages);
    // releaseTextures.
    ~TextureState();
    TextureState(const TextureState&) = delete;
    TextureState& operator=(const TextureState&) = delete;

    // Creates every object; does nothing once `initialised` is set. Call
    // with `shadersAvailable` already decided. When a shader program cannot
    // be built, `shadersAvailable` is cleared and the shader display list is
    // not recorded: the palette emulation draws. Leaves the enables as found
    // and, with shaders, unit 0 active; the new textures stay bound.
    void initialiseTextures();
    void initialiseTextures(const ShaderSources& sources);

    // Deletes the objects that exist. Without a current context the names
    // are only forgotten (the context and its objects are gone already).
    void releaseTextures();

    GLuint paletteTexture() const { return displayTex[paletteIdx]; }
    GLuint imageTexture() const { return displayTex[imageIdx]; }

    std::size_t width;
    std::size_t height;
    std::vector<GLuint> displayTex;  // [paletteIdx]: 1-D palette, [imageIdx]: 2-D image
    std::vector<GLuint> interopTex;  // one shared texture per host image
    std::size_t paletteIdx = 0;
    std::size_t imageIdx = 1;
    GLhandleARB programInterop = 0;  // vertex shader + GLSL 1.30 fragment shader
    GLhandleARB programImage = 0;    // GLSL 1.10 fragment shader alone
    GLuint listPlain = 0;            // textured quad, fixed function
    GLuint listShader = 0;           // quad drawn with programImage
    std::atomic<bool> initialised{false};  // set last; read by the frame step
    bool shadersAvailable = false;   // the four ARB shader extensions exist
    HostImages* hostImages;          // uploaded into the shared textures at set-up

    // What the image and palette textures hold between frames, so a frame
    // loads them only when that changes. Both are forgotten with the
    // textures.
    enum class ImageContent { nothing, counts, colours };
    ImageContent imageHolds = ImageContent::nothing;  // counts: GLSL image path; colours: emulation
    bool paletteCurrent = false;  // the palette texture holds the live palette

private:
    // The steps of initialiseTextures, in its order.
    void createTextures();
    void setUpPaletteTexture();
    void buildPrograms(const ShaderSources& sources);
    void recordShaderList();
    void recordPlainList();
};

// One corner of the image quad: texture coordinate (s, t) at position (x, y).
struct QuadCorner {
    float s, t, x, y;
};

// The four corners in drawing order; positions run from 0 to size - 1.
std::array<QuadCorner, 4> imageQuad(std::size_t width, std::size_t height);
