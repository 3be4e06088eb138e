// Test support: fractal set files in the program's own format, for tests
// that load them or start the real binary with --bench:.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/fractal_files_format.h"

namespace testsupport {

// The whole Mandelbrot view (-2..1 by -1.5..1.5, escape bound 4).
inline FractalRecord mandelbrotRecord(const std::string& name, int id, int maxIters)
{
    FractalRecord r;
    r.xMax = 1;
    r.xMin = -2;
    r.yMax = 1.5;
    r.yMin = -1.5;
    r.type = 0;
    r.maxIters = maxIters;
    r.maxSizeSquared = 4;
    r.name = name;
    r.id = id;
    return r;
}

// Writes `bytes` to `path`, replacing what was there.
inline void writeFileBytes(const std::filesystem::path& path, const FileBytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes `records` to `path` as a set file of `version` (1 or 2).
inline void writeSetFile(const std::filesystem::path& path, const std::vector<FractalRecord>& records,
                         int version = 2)
{
    writeFileBytes(path, encodeFractalSet(records, version));
}

}  // namespace testsupport
