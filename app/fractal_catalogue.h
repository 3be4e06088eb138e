// The built-in catalogue: one parameter record per fractal type and the
// five Julia presets.
#pragma once

#include "compute/fractal_record.h"

// Keys of the Julia presets; any other key selects the default constant.
constexpr int juliaSanMarco = 100;
constexpr int juliaDouadysRabbit = 101;
constexpr int juliaSiegelDisk = 102;
constexpr int juliaDendrite = 103;
constexpr int juliaDefault = 5;  // what the menu passes for "Default"

// The catalogue record for `type`, with id 0. Type 1 and any type outside
// 0..13 give the Julia record (type 1) with the preset chosen by `key`.
FractalRecord builtInFractalRecord(int type, int key);
