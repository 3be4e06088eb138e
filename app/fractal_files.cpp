#include "app/fractal_files.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>

#include "app/fractal_files_format.h"
#include "app/fractal_list.h"
#include "app/state.h"
#include "platform/text.h"

namespace {

// Far beyond any real set (a record takes under 200 bytes); a larger file
// is not read into memory.
constexpr std::uintmax_t maxSetFileSize = std::uintmax_t(256) << 20;

enum class ReadResult { ok, cannotOpen, tooLarge };

ReadResult readWholeFile(const std::filesystem::path& path, FileBytes& bytes)
{
    // Only plain files: opening a pipe would block until someone writes.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return ReadResult::cannotOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadResult::cannotOpen;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return ReadResult::cannotOpen;
    if (static_cast<std::uintmax_t>(size) > maxSetFileSize)
        return ReadResult::tooLarge;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return ReadResult::cannotOpen;
    return ReadResult::ok;
}

// Writes the bytes beside the target and renames them over it, so the old
// file stays whole until the new one is complete.
bool replaceFile(const std::filesystem::path& path, const FileBytes& bytes, std::string& why)
{
    const std::filesystem::path temporary = temporarySavePath(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            why = "cannot create " + platform::pathToUtf8(temporary);
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.flush();
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            why = "writing " + platform::pathToUtf8(temporary) + " failed";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        why = ec.message();
        return false;
    }
    return true;
}

// Every floating-point field stays finite when rounded to double.
bool fitsVersion1(const FractalRecord& r)
{
    for (long double v : {r.xMax, r.xMin, r.yMax, r.yMin, r.cx, r.cy, r.maxSizeSquared})
        if (!std::isfinite(static_cast<double>(v)))
            return false;
    return true;
}

}  // namespace

std::filesystem::path temporarySavePath(const std::filesystem::path& path)
{
    return path.parent_path() / (".zentrop-save-" + std::to_string(getpid()) + ".part");
}

bool loadFractals(const std::filesystem::path& path)
{
    return loadFractals(path, std::cout);
}

bool loadFractals(const std::filesystem::path& path, std::ostream& console)
{
    FileBytes bytes;
    switch (readWholeFile(path, bytes)) {
    case ReadResult::cannotOpen:
        console << "Could not read from disk" << std::endl;
        return false;
    case ReadResult::tooLarge:
        console << "Could not load " << platform::pathToUtf8(path)
                << ": the file is too large to be a fractal set. The fractal list is unchanged."
                << std::endl;
        return false;
    case ReadResult::ok:
        break;
    }

    DecodedFractalSet set = decodeFractalSet(bytes);
    if (set.version == 0) {
        console << "Could not load " << platform::pathToUtf8(path) << ": " << set.error
                << ". The fractal list is unchanged." << std::endl;
        return false;
    }
    for (std::size_t i = 0; i < set.records.size(); ++i)
        console << "Loaded v" << set.version << " fractal" << std::endl;

    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    fractalList = std::move(set.records);
    currentFractal = 0;
    applyFractal(fractalList[0], console);
    queueFractal(fractalList[0]);
    console << "Loaded  " << fractalList.size() << " fractals." << std::endl;
    {
        std::lock_guard<std::recursive_mutex> frames(framesOutstandingMutex);
        framesOutstanding += 1;
    }
    return true;
}

bool saveFractals(const std::filesystem::path& path, int version)
{
    return saveFractals(path, version, std::cout);
}

bool saveFractals(const std::filesystem::path& path, int version, std::ostream& console)
{
    FileBytes bytes;
    std::size_t count = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
        for (std::size_t i = 0; i < fractalList.size(); ++i) {
            // Such records could not be read back.
            if (fractalList[i].name.size() > maxStoredNameLength) {
                console << "Could not write to disk: the name of fractal " << i << " is too long"
                        << std::endl;
                return false;
            }
            if (version != 2 && !fitsVersion1(fractalList[i])) {
                console << "Could not write to disk: fractal " << i
                        << " holds a value too large for a version 1 file (save it as .frac2)"
                        << std::endl;
                return false;
            }
        }
        bytes = encodeFractalSet(fractalList, version);
        count = fractalList.size();
    }

    std::string why;
    if (!replaceFile(path, bytes, why)) {
        console << "Could not write to disk (" << why << ")" << std::endl;
        return false;
    }
    for (std::size_t i = 0; i < count; ++i)
        console << "Saved fractal " << i << std::endl;
    return true;
}
