// Test support: fractal set files in the program's own format, for tests
// that start the real binary with --bench:.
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

// Writes `records` to `path` as a version 2 set file.
inline void writeSetFile(const std::filesystem::path& path, const std::vector<FractalRecord>& records)
{
    const FileBytes bytes = encodeFractalSet(records, 2);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
