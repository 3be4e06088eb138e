// The three ways a frame of iteration counts reaches the window, each
// colouring count c with palette entry (c mod 1024): the shared integer
// texture through the GLSL 1.30 program, the 16-bit image texture through
// the GLSL 1.10 program, and the OpenGL 1.2 palette emulation that colours
// the image on the host. Main thread, main context current. Each path leaves
// enables, texture units and the program in use as it found them.
#pragma once
#include <cstddef>
#include <cstdint>

struct TextureState;

// One unit per image pixel, x to the right and y downwards.
void setImageView(std::size_t width, std::size_t height);

// Loads the 1024-entry palette (RGB, 16 bits each) into the palette texture.
// With `tenBit` the texture keeps 16 bits per channel, so a window of 10
// bits per channel gets every level of the palette; otherwise 8 suffice.
// Leaves unit 0 active and the palette texture bound on unit 1.
void uploadPalette(const TextureState& textures, const std::uint16_t* palette, bool tenBit);

// Draws shared texture `index` through the shared-texture program.
void drawSharedTexture(const TextureState& textures, std::size_t index);

// Loads `image` (width x height counts) into the image texture.
void uploadImageTexture(const TextureState& textures, const std::uint16_t* image);

// Draws the counts the image texture holds through the image program.
void drawImageTexture(const TextureState& textures);

// Colours `pixels` counts through `palette` into RGBA staging pixels, alpha
// opaque; only the low 10 bits of a count select the entry.
void emulatePalette(const std::uint16_t* image, const std::uint16_t* palette,
                    std::uint16_t* staging, std::size_t pixels);

// Loads the staging image into the image texture.
void uploadPaletteEmulation(const TextureState& textures, const std::uint16_t* staging);

// Draws the colours the image texture holds with the plain display list.
void drawPaletteEmulation(const TextureState& textures);
