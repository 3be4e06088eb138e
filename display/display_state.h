// Program-wide state of the frame display: the image and palette tables it
// uploads, its OpenGL objects, the palettes, the drawing flags, and the
// widgets and names it draws. Defined, in the program's static-initialization
// order, by the shell's state unit. Main thread unless stated.
#pragma once

#include <GLFW/glfw3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/gl_entry_points.h"
#include "display/host_image.h"
#include "display/palette_entry.h"
#include "display/texture_state.h"
#include "display/vga_palette.h"
#include "toolkit/glut_menu.h"

// ---- Image and palette tables --------------------------------------------
extern std::unique_ptr<std::uint16_t[]> displayBuffer;  // copy of the last finished frame
extern std::unique_ptr<std::uint16_t[]> livePalette;    // paletteValueCount: the palette in use
extern std::unique_ptr<std::uint16_t[]> paletteBuild;   // paletteValueCount: builders' table
extern std::vector<HostImage> interopBuffers;           // host images of the shared textures
// OpenGL objects of the image display; `initialised` is atomic, the rest is
// written before it is set.
extern TextureState textureState;

// ---- Palettes -------------------------------------------------------------
extern int paletteType;                          // 0 VGA, 1 red heat map, 2 random
extern const VgaPalette vgaPalette;              // VGA default colours, 6-bit levels
extern std::uint16_t vgaPaletteTable[paletteValueCount];  // palette 0
extern std::uint16_t* builtPalette;              // table built last; null before the first

// ---- Frame drawing --------------------------------------------------------
// Staging image of the palette emulation: width x height RGBA 16-bit
// pixels, made on the first frame that takes that path.
extern std::unique_ptr<std::uint16_t[]> paletteEmulationBuffer;
extern bool paletteChanged;       // the live palette was rebuilt this frame
extern bool paletteInitialised;   // the first frame has built its palette
extern int appliedPaletteType;    // the palette type built last by the display
extern bool tenBitColour;         // 10:10:10:2 output; the title rewrites it from the context
// The zoom rectangle being dragged, in window pixels, and whether it shows.
extern int selectionX0, selectionY0, selectionX1, selectionY1;
extern bool selectionVisible;
// The wheel handler the frame drawing registers again on every pass; a step
// through the fractal list unregisters it, so the wheel steps once a pass
// at most.
extern const GLFWscrollfun frameScrollCallback;

// ---- What the window shows besides the image ------------------------------
extern GlutMenu::CGlutMenu menuBar;            // the root menu "Menu Bar"
extern std::filesystem::path currentFileName;  // fractal set file last loaded or saved
extern std::string versionString;              // "major.minor": the project version
