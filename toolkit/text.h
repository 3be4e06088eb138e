// Text and the widget space shared by every program-drawn widget: the one
// FTGL pixmap font, its size rule, measuring and drawing text, and the 2-D
// space widgets draw in (origin top left, y down, framebuffer pixels).
//
// The values these operations read and write are the program-wide
// main-thread state declared below (defined, with the rest of the program's
// state, in the shell's state unit). Everything here runs on the main thread
// only.
#pragma once

#include <FTGL/ftgl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

// ---- Widget space and font (main thread) --------------------------------
extern GLFWwindow* mainWindow;  // the application window; null until start-up makes it
extern std::unique_ptr<FTPixmapFont> font;  // the one pixmap font; null until loaded
extern float screenWidth;    // widget space width: framebuffer pixels
extern float screenHeight;   // widget space height: framebuffer pixels
extern float scaleX;         // screenWidth / 1024
extern float scaleY;         // screenHeight / 768
extern float lineHeight;     // textHeight("I")
extern float fontScaleX;     // printed by the resize log only
extern float fontScaleY;

// Printed before the program ends with exit code 1 when the font cannot be
// loaded at menu initialization.
extern const char* const fontLoadFailedMessage;  // "Could not load font"

// Folder under the working directory that holds the font files.
extern const char* const fontFolder;  // "fonts/"

// Default font file name.
extern const char* const defaultFontFile;  // "CharisSILR.ttf"

// Every text operation below hands the font library well-formed UTF-8 only:
// a byte that starts no well-formed sequence is measured and drawn as U+FFFD
// (the library reads past the end of a string cut inside a character).

// Horizontal advance in pixels of the one-character string `c`; 0 without a font.
float charAdvance(char c);

// Advance of the whole string, no extra spacing; 0 for "" or without a font.
float textAdvance(const std::string& text);

// The longest leading run of characters whose advance is below or at
// `maxWidth`, ended with "..." when characters had to go; the text itself
// when it fits. Empty when not even "..." fits.
std::string fitText(const std::string& text, float maxWidth);

// The longest leading run of characters whose advance is below or at
// `maxWidth`, cut without a mark.
std::string fittingPrefix(const std::string& text, float maxWidth);

// The text in rows whose advance is below or at `maxWidth`, broken after
// the last blank that fits (the blank itself dropped); a word too wide for a
// row is broken between characters, and each row holds at least one
// character. One row, the text itself, when it fits, when `maxWidth` is not
// positive or without a font. Costs time in proportion to the text's length.
std::vector<std::string> wrapText(const std::string& text, float maxWidth);

// Counts the fonts loadFont has installed. With `font`'s address and face
// size it tells whether text measured earlier still measures the same.
std::uint64_t fontGeneration();

// |upper y - lower y| of the font's bounding box of `s`, times 1.5; 0 for an
// empty box, a null string or no font.
float textHeight(const char* s);

// The row unit of the text boxes: the font's line height / 1.5; 0 without a
// font.
float boxRowHeight();

// Raster position (x, y, -1), then the whole text in all render modes. (x, y)
// is the left end of the baseline; glyphs rise toward smaller y.
void drawText(float x, float y, const std::string& text);

// The whole text at the current raster position, in all render modes.
void renderText(const std::string& text);

// Makes the running executable's folder the working directory, so "fonts/"
// resolves. When the folder cannot be found or entered the directory stays
// as it was, and false is returned with `why` saying so.
bool setWorkingDirectory(std::string& why);
void setWorkingDirectory();

// Working directory, then a new pixmap font from "fonts/" + fontFile (the
// default file when empty), which replaces `font`. When the new font reports
// an error it is discarded, the previous font stays, and false is returned,
// with `why` (when given) telling the reason: the folder that could not be
// entered, the font file's full path and why it did not load.
bool loadFont(const std::string& fontFile, std::string* why = nullptr);

// loadFont, and on failure prints fontLoadFailedMessage, then the reason on
// a line of its own, and ends the process with exit code 1.
void loadFontOrExit(const std::string& fontFile);

// Widget space from a framebuffer size: screenWidth/screenHeight := the size,
// scaleX := width x (1/1024), scaleY := height / 768. A zero-sized
// framebuffer (minimized window) leaves everything as it was.
void setWidgetSpace(int width, int height);

// Widget-space position of a position in `window`'s pixels: scaled by the
// widget space over the window's framebuffer size. Without a window, or with
// an empty framebuffer, the position is taken as it is.
void windowToWidget(GLFWwindow* window, int x, int y, float& wx, float& wy);

// Em size in pixels for the current scaleX: 24 x scaleX truncated toward
// zero, but at least 1 so a very narrow window still gets a usable font.
unsigned fontFaceSize();

// Gives `font` the em size of fontFaceSize() at 72 dpi, or the largest
// smaller one at which a text box's title, one row and buttons fit in the
// widget space's height (smallestBoxHeight, box_heights.h), down to 1; then
// lineHeight := textHeight("I"). No-op without a font.
void applyFontSize();

// fontScaleX := 0.6 x screenWidth x (1/1024), fontScaleY := 0.150015 x scaleY
// (both computed in double precision); only the resize log prints them.
void updateFontScales();

// The whole font creation: loadFont, then applyFontSize. On failure the
// previous font (if any) stays and is resized to the current scale.
bool createFont(const std::string& fontFile, std::string* why = nullptr);

// Sets up a widget pass: identity model-view, y-down orthographic projection
// over the widget space, depth test off, alpha blending on. Both matrices are
// pushed; endWidgetSpace pops them, then turns the depth test on and blending
// off, whatever they were before the pass.
void beginWidgetSpace();
void endWidgetSpace();
