// What the display does with every frame at 2048 x 2048: the palette
// emulation's colouring on the host, and each path's upload and draw in a
// real window (skipped without a display).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <memory>
#include <vector>

#include "app/state.h"
#include "display/display_paths.h"
#include "display/gl_extensions.h"
#include "display/texture_state.h"

namespace {

constexpr std::size_t side = 2048;
constexpr std::size_t pixels = side * side;

std::vector<std::uint16_t> sampleImage()
{
    std::vector<std::uint16_t> image(pixels);
    for (std::size_t i = 0; i < pixels; ++i)
        image[i] = static_cast<std::uint16_t>((i * 2654435761u) >> 16);
    return image;
}

void BM_PaletteEmulationColouring(benchmark::State& state)
{
    const auto image = sampleImage();
    std::vector<std::uint16_t> palette(paletteValueCount, 1234);
    std::vector<std::uint16_t> staging(4 * pixels);
    for (auto _ : state) {
        emulatePalette(image.data(), palette.data(), staging.data(), pixels);
        // Keeps the compiler from dropping the colouring, since nothing else reads the staging
        // buffer.
        benchmark::DoNotOptimize(staging.data());
    }
    // One item per pixel, so the report shows pixels coloured per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
}
BENCHMARK(BM_PaletteEmulationColouring)->Unit(benchmark::kMillisecond);

// A hidden window with the program's texture state, made once.
struct DisplaySetup {
    GLFWwindow* window = nullptr;
    TextureState::HostImages hosts;
    std::unique_ptr<TextureState> textures;

    DisplaySetup()
    {
        // On any failure here the window stays null, and display() then returns nullptr, so the
        // window benchmarks skip instead of failing.
        if (!glfwInit())
            return;
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(1024, 1024, "bench", nullptr, nullptr);
        if (!window)
            return;
        // GL calls act on the current context, so it is made current before any of the setup
        // below.
        glfwMakeContextCurrent(window);
        const bool shaders = shaderExtensionsSupported();
        if (shaders)
            zgl::loadShaderEntryPoints();
        hosts.resize(2);
        for (auto& host : hosts)
            host = makeHostImage(8 * pixels);
        textures = std::make_unique<TextureState>(side, side, &hosts);
        textures->shadersAvailable = shaders;
        textures->initialiseTextures();
        std::vector<std::uint16_t> palette(paletteValueCount, 40000);
        // The palette is uploaded only when shaders exist; the image-texture and shared-texture
        // benchmarks run only in that case too.
        if (shaders)
            uploadPalette(*textures, palette.data(), false);
        setImageView(side, side);
    }
};

DisplaySetup* display()
{
    // Built on the first call and kept for the whole run; a failed setup is not retried, so every
    // later call also returns nullptr.
    static DisplaySetup setup;
    return setup.window ? &setup : nullptr;
}

void BM_ImageTexturePath(benchmark::State& state)
{
    DisplaySetup* d = display();
    if (!d || !d->textures->shadersAvailable) {
        state.SkipWithError("no window with GLSL");
        return;
    }
    const auto image = sampleImage();
    for (auto _ : state) {
        uploadImageTexture(*d->textures, image.data());
        drawImageTexture(*d->textures);
        // Waits until the GL work is done, so each iteration times the upload and draw themselves
        // rather than only queuing them.
        glFinish();
    }
}
BENCHMARK(BM_ImageTexturePath)->Unit(benchmark::kMillisecond);

void BM_PaletteEmulationPath(benchmark::State& state)
{
    DisplaySetup* d = display();
    if (!d) {
        state.SkipWithError("no window");
        return;
    }
    const auto image = sampleImage();
    std::vector<std::uint16_t> palette(paletteValueCount, 1234);
    std::vector<std::uint16_t> staging(4 * pixels);
    for (auto _ : state) {
        emulatePalette(image.data(), palette.data(), staging.data(), pixels);
        // Colouring, upload and draw together in each iteration: the whole per-frame cost of this
        // path.
        uploadPaletteEmulation(*d->textures, staging.data());
        drawPaletteEmulation(*d->textures);
        glFinish();
    }
}
BENCHMARK(BM_PaletteEmulationPath)->Unit(benchmark::kMillisecond);

void BM_SharedTexturePath(benchmark::State& state)
{
    DisplaySetup* d = display();
    if (!d || !d->textures->shadersAvailable) {
        state.SkipWithError("no window with GLSL");
        return;
    }
    // No upload here: only the draw from the shared texture is timed.
    for (auto _ : state) {
        drawSharedTexture(*d->textures, 0);
        glFinish();
    }
}
BENCHMARK(BM_SharedTexturePath)->Unit(benchmark::kMillisecond);

}  // namespace
