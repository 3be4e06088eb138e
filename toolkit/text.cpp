#include "toolkit/text.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "platform/exe_path.h"
#include "platform/fatal_exit.h"
#include "platform/utf8.h"
#include "toolkit/box_heights.h"
#include "toolkit/text_test_hooks.h"

const char* const fontLoadFailedMessage = "Could not load font";
const char* const fontFolder = "fonts/";
const char* const defaultFontFile = "CharisSILR.ttf";

float charAdvance(char c)
{
    return textAdvance(std::string(1, c));
}

namespace {

// Bytes handed to the font for measuring, and for drawing (main thread).
std::uint64_t measuredBytes = 0;
std::uint64_t renderedBytes = 0;

// Fonts loadFont has installed (main thread).
std::uint64_t fontsLoaded = 0;

}  // namespace

float textAdvance(const std::string& text)
{
    if (!font || text.empty())
        return 0.0f;
    measuredBytes += text.size();
    return font->Advance(utf8::sanitized(text).c_str());
}

std::uint64_t measuredTextBytes() { return measuredBytes; }

std::uint64_t renderedTextBytes() { return renderedBytes; }

std::uint64_t fontGeneration() { return fontsLoaded; }

namespace {

// The most leading characters of `text` that, followed by `suffix`, have an
// advance of at most maxWidth. Advances grow with the prefix, so a binary
// search on the count finds it.
int fittingCount(const std::string& text, const std::string& suffix, float maxWidth)
{
    int lo = 0, hi = utf8::length(text);
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (textAdvance(utf8::prefix(text, mid) + suffix) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

}  // namespace

std::string fitText(const std::string& text, float maxWidth)
{
    if (textAdvance(text) <= maxWidth)
        return text;
    const std::string ellipsis = "...";
    if (textAdvance(ellipsis) > maxWidth)
        return std::string();
    return utf8::prefix(text, fittingCount(text, ellipsis, maxWidth)) + ellipsis;
}

std::string fittingPrefix(const std::string& text, float maxWidth)
{
    if (textAdvance(text) <= maxWidth)
        return text;
    return utf8::prefix(text, fittingCount(text, std::string(), maxWidth));
}

namespace {

// Bytes of up to `count` characters of `text` from byte `from`; `count`
// becomes the number of characters there are (fewer at the end).
std::size_t charactersFrom(const std::string& text, std::size_t from, int& count)
{
    std::size_t at = from;
    int n = 0;
    while (n < count && at < text.size()) {
        at += utf8::characterBytes(text, at);
        ++n;
    }
    count = n;
    return at - from;
}

// The most characters of `text` from byte `from` whose advance is at most
// maxWidth; `all` tells whether that is the whole rest. Only prefixes up
// to about twice the answer are measured, so a row costs time in
// proportion to its own length, not to the rest of the text: the count
// doubles until a prefix is too wide, then a binary search between the
// last two counts finds it, as advances grow with the prefix.
int fittingCountFrom(const std::string& text, std::size_t from, float maxWidth, bool& all)
{
    int fits = 0, tooWide = 0;
    for (int count = 1;; count *= 2) {
        int n = count;
        const std::size_t bytes = charactersFrom(text, from, n);
        if (textAdvance(text.substr(from, bytes)) > maxWidth) {
            tooWide = n;
            break;
        }
        fits = n;
        if (from + bytes == text.size()) {
            all = true;
            return fits;
        }
    }
    while (tooWide - fits > 1) {
        const int mid = fits + (tooWide - fits) / 2;
        int n = mid;
        if (textAdvance(text.substr(from, charactersFrom(text, from, n))) <= maxWidth)
            fits = mid;
        else
            tooWide = mid;
    }
    all = false;
    return fits;
}

// The last blank of text[from + 1, to]; npos when there is none.
std::size_t lastBlank(const std::string& text, std::size_t from, std::size_t to)
{
    for (std::size_t i = to; i > from; --i) {
        if (text[i] == ' ')
            return i;
    }
    return std::string::npos;
}

}  // namespace

std::vector<std::string> wrapText(const std::string& text, float maxWidth)
{
    std::vector<std::string> rows;
    std::size_t start = 0;  // the first byte not yet in a row
    while (maxWidth > 0.0f) {
        bool restFits = false;
        int count = std::max(fittingCountFrom(text, start, maxWidth, restFits), 1);
        if (restFits)
            break;
        const std::size_t cut = start + charactersFrom(text, start, count);
        std::size_t blank = std::string::npos;
        if (cut < text.size() && text[cut] == ' ')
            blank = cut;
        else if (cut > start + 1)
            blank = lastBlank(text, start, cut - 1);
        // A row never starts with the blank it would break at.
        if (blank != std::string::npos && blank > start) {
            rows.push_back(text.substr(start, blank - start));
            start = blank + 1;
        } else {
            rows.push_back(text.substr(start, cut - start));
            start = cut;
        }
    }
    if (rows.empty() || start < text.size())
        rows.push_back(text.substr(start));
    return rows;
}

float boxRowHeight()
{
    return font ? font->LineHeight() / 1.5f : 0.0f;
}

float textHeight(const char* s)
{
    if (!font || !s)
        return 0.0f;
    const FTBBox box = font->BBox(utf8::sanitized(s).c_str());
    return std::fabs(box.Lower().Yf() - box.Upper().Yf()) * 1.5f;
}

void drawText(float x, float y, const std::string& text)
{
    if (!font)
        return;
    glRasterPos3f(x, y, -1.0f);
    renderText(text);
}

void renderText(const std::string& text)
{
    if (!font)
        return;
    renderedBytes += text.size();
    font->Render(utf8::sanitized(text).c_str(), -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
}

bool setWorkingDirectory(std::string& why)
{
    const std::filesystem::path folder = platform::executableFolder(why);
    return !folder.empty() && platform::changeDirectory(folder, why);
}

void setWorkingDirectory()
{
    std::string ignored;
    setWorkingDirectory(ignored);
}

namespace {

// Why the font file at `path` gave the library's error `error`: the file
// cannot be opened, or it is not a font the library reads.
std::string fontFileProblem(const std::string& path, int error)
{
    // Relative when the working directory is gone.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    const std::string shown = ec || full.empty() ? path : full.string();
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
        std::fclose(file);
    else
        return shown + ": " + std::strerror(errno);
    return shown + ": not a font the font library can read (error " + std::to_string(error) + ")";
}

}  // namespace

bool loadFont(const std::string& fontFile, std::string* why)
{
    std::string folderProblem;
    const bool inFolder = setWorkingDirectory(folderProblem);
    const std::string path = std::string(fontFolder) + (fontFile.empty() ? defaultFontFile : fontFile);
    auto fresh = std::make_unique<FTPixmapFont>(path.c_str());
    if (fresh->Error() != 0) {
        if (why)
            *why = (inFolder ? std::string() : folderProblem + "; ") + fontFileProblem(path, fresh->Error());
        return false;
    }
    font = std::move(fresh);
    ++fontsLoaded;
    return true;
}

void loadFontOrExit(const std::string& fontFile)
{
    std::string why;
    if (loadFont(fontFile, &why))
        return;
    std::cout << fontLoadFailedMessage << std::endl;
    std::cout << why << std::endl;
    platform::fatalExit(1);
}

void setWidgetSpace(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    screenWidth = static_cast<float>(width);
    screenHeight = static_cast<float>(height);
    scaleX = (1.0f / 1024.0f) * screenWidth;
    scaleY = screenHeight / 768.0f;
}

void windowToWidget(GLFWwindow* window, int x, int y, float& wx, float& wy)
{
    wx = static_cast<float>(x);
    wy = static_cast<float>(y);
    if (!window)
        return;
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window, &fw, &fh);
    if (fw <= 0 || fh <= 0)
        return;
    wx = wx / static_cast<float>(fw) * screenWidth;
    wy = wy / static_cast<float>(fh) * screenHeight;
}

unsigned fontFaceSize()
{
    const float points = 24.0f * scaleX;
    if (!(points >= 1.0f))
        return 1;
    return static_cast<unsigned>(points);
}

void applyFontSize()
{
    if (!font)
        return;
    unsigned size = fontFaceSize();
    font->FaceSize(size, 72);
    // A window too short for a text box at that size gets a smaller font,
    // so that every box can show its title, a row and its buttons.
    while (size > 1 && smallestBoxHeight(boxRowHeight()) > screenHeight)
        font->FaceSize(--size, 72);
    lineHeight = textHeight("I");
}

void updateFontScales()
{
    fontScaleX = static_cast<float>(0.6 * static_cast<double>(screenWidth) * (1.0 / 1024.0));
    fontScaleY = static_cast<float>(0.150015 * static_cast<double>(scaleY));
}

bool createFont(const std::string& fontFile, std::string* why)
{
    const bool loaded = loadFont(fontFile, why);
    applyFontSize();
    return loaded;
}

void beginWidgetSpace()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, screenWidth, 0.0, screenHeight);
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(0.0f, -screenHeight, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void endWidgetSpace()
{
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
