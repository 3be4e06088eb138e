// The palette builders: type 0 "VGA Assignmnt", 1 "Red heatmap" and
// 2 "Random Colours". Main thread only.
//
// Type 0 is built into vgaPaletteTable; types 1 and 2 into the work table
// paletteBuild and then copied into livePalette. builtPalette points at the
// table built last (display_state.h).
#pragma once
#include <cstdint>

#include "display/palette_entry.h"

// Builds palette `type`; any other type changes nothing. Draws a fresh
// value from std::random_device for the random palette.
void initPalette(int type);

// The same with the random value given, so a random palette can be rebuilt
// exactly.
void initPalette(int type, std::uint32_t randomValue);
