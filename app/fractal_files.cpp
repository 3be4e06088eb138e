#include "app/fractal_files.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>

#include "app/fractal_files_format.h"
#include "app/fractal_list.h"
#include "app/state.h"
#include "platform/file_replace.h"
#include "platform/text.h"
#include "toolkit/message_overlay.h"

namespace {

// Far beyond any real set (a record takes under 200 bytes); a larger file
// is not read into memory.
constexpr std::uintmax_t maxSetFileSize = std::uintmax_t(256) << 20;

enum class ReadResult { ok, cannotOpen, tooLarge };

ReadResult readWholeFile(const std::filesystem::path& path, FileBytes& bytes, std::string& why)
{
    if (path.empty()) {
        why = "no file name was given";
        return ReadResult::cannotOpen;
    }
    // Only plain files: opening a pipe would block until someone writes.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec) {
        why = platform::pathToUtf8(path) + ": " + ec.message();
        return ReadResult::cannotOpen;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = platform::pathToUtf8(path) + ": not a plain file";
        return ReadResult::cannotOpen;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = platform::pathToUtf8(path) + ": " + std::strerror(errno);
        return ReadResult::cannotOpen;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        why = platform::pathToUtf8(path) + ": its size cannot be read";
        return ReadResult::cannotOpen;
    }
    if (static_cast<std::uintmax_t>(size) > maxSetFileSize) {
        why = platform::pathToUtf8(path) + ": the file is too large to be a fractal set";
        return ReadResult::tooLarge;
    }
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        why = platform::pathToUtf8(path) + ": reading failed";
        return ReadResult::cannotOpen;
    }
    return ReadResult::ok;
}

// The line scripts look for, then the reason on a line of its own; the
// window shows both on one line, for a user without a console.
bool writeFailed(std::ostream& console, const std::string& why)
{
    console << "Could not write to disk" << std::endl;
    console << why << std::endl;
    postMessage("Could not write to disk: " + why);
    return false;
}

// What the save took from the file and could not give back, as the end of
// a sentence; empty when nothing.
std::string lostText(const platform::FileWriteResult& written)
{
    std::string text;
    for (std::size_t i = 0; i < written.lost.size(); ++i)
        text += (i == 0 ? "" : (i + 1 == written.lost.size() ? " and " : ", ")) + written.lost[i];
    return text.empty() ? text : "; the write removed " + text + " from the file";
}

// A line for the console and the message panel.
void tell(std::ostream& console, const std::string& line)
{
    console << line << std::endl;
    postMessage(line);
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

bool loadFractals(const std::filesystem::path& path)
{
    return loadFractals(path, std::cout);
}

bool loadFractals(const std::filesystem::path& path, std::ostream& console)
{
    // A failure prints the line scripts look for, then the reason; the
    // window shows both on one line.
    const auto failed = [&console](const std::string& why) {
        const std::string reason = why + ". The fractal list is unchanged.";
        console << "Could not read from disk" << std::endl;
        console << reason << std::endl;
        postMessage("Could not read from disk: " + reason);
        return false;
    };
    FileBytes bytes;
    std::string why;
    if (readWholeFile(path, bytes, why) != ReadResult::ok)
        return failed(why);

    DecodedFractalSet set = decodeFractalSet(bytes);
    if (set.version == 0)
        return failed(platform::pathToUtf8(path) + ": " + set.error);
    for (std::size_t i = 0; i < set.records.size(); ++i)
        console << "Loaded v" << set.version << " fractal" << std::endl;

    std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
    fractalList = std::move(set.records);
    ++fractalListLoads;
    keepIdsAbove(fractalList);
    currentFractal = 0;
    applyFractal(fractalList[0], console);
    queueFractal(fractalList[0]);
    console << "Loaded  " << fractalList.size() << " fractals." << std::endl;
    requestOneMoreFrame();
    endZoomForChosenRecord();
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
    std::size_t rounded = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
        for (std::size_t i = 0; i < fractalList.size(); ++i) {
            // Such records could not be read back.
            if (fractalList[i].name.size() > maxStoredNameLength)
                return writeFailed(console, "the name of fractal " + std::to_string(i) + " is too long");
            if (version != 2 && !fitsVersion1(fractalList[i]))
                return writeFailed(console, "fractal " + std::to_string(i) +
                                                " holds a value too large for a version 1 file "
                                                "(save it as .frac2)");
        }
        bytes = encodeFractalSet(fractalList, version);
        count = fractalList.size();
        rounded = version == 2 ? 0 : recordsRoundedByVersion1(fractalList);
    }

    const platform::FileWriteResult written = platform::writeWholeFile(path, bytes.data(), bytes.size());
    if (!written.ok)
        return writeFailed(console, written.error + lostText(written));
    for (std::size_t i = 0; i < count; ++i)
        console << "Saved fractal " << i << std::endl;
    if (written.inPlace)
        tell(console, "Saved directly into the file: " + written.inPlaceReason + lostText(written));
    // Saving goes on (most zooms are made in extended precision), but the
    // loss is not silent.
    if (rounded > 0)
        tell(console, platform::pathToUtf8(path) + ": " + std::to_string(rounded) + " of " +
                          std::to_string(count) + (count == 1 ? " fractal" : " fractals") +
                          " lost precision (rounded to double in a version 1 file); a .frac2 name "
                          "keeps it");
    return true;
}
