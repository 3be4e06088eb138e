// Drawing the text boxes in immediate mode, inside the widget space that the
// menu drawing set up (y down, blending on, depth test off). Everything lies
// in the plane z = -1. Font metrics are read anew on every draw, since a
// window resize replaces the font.
#include <GL/gl.h>

#include <algorithm>

#include "platform/utf8.h"
#include "toolkit/shown_rows.h"
#include "toolkit/steady_clock.h"
#include "toolkit/text.h"
#include "toolkit/text_input.h"
#include "toolkit/widget_quad.h"

namespace {

constexpr float kZ = -1.0f;

// A refused entry and the reason in the title bar.
constexpr float kRefusalColour[4] = {1.0f, 0.6f, 0.1f, 1.0f};

void colour(const float c[4])
{
    glColor4f(c[0], c[1], c[2], c[3]);
}

void opaque(const float c[4])
{
    glColor4f(c[0], c[1], c[2], 1.0f);
}

// Background: (left, bottom) first, counter-clockwise in y-down space.
void backgroundQuad(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex3f(x0, y1, kZ);
    glVertex3f(x1, y1, kZ);
    glVertex3f(x1, y0, kZ);
    glVertex3f(x0, y0, kZ);
    glEnd();
}

void frame(float x0, float y0, float x1, float y1)
{
    glBegin(GL_LINE_LOOP);
    glVertex3f(x0, y0, kZ);
    glVertex3f(x1, y0, kZ);
    glVertex3f(x1, y1, kZ);
    glVertex3f(x0, y1, kZ);
    glEnd();
}

void caret(float cx, float top, float bottom)
{
    glBegin(GL_LINES);
    glVertex3f(cx, top, kZ);
    glVertex3f(cx, bottom, kZ);
    glEnd();
}

// Advance of the shown characters before the caret (from `start` to the
// cursor, clamped to the text).
float caretOffset(const std::string& text, int start, int cursor)
{
    const int c = std::clamp(cursor, 0, utf8::length(text));
    return textAdvance(utf8::substr(text, start, c - start));
}

// The part of the edit text that the field shows from `start` on.
std::string shownField(const std::string& text, int start, float width)
{
    return fittingPrefix(utf8::substr(text, start, utf8::length(text)), width);
}

}  // namespace

void CTextInput::Render()
{
    if (previous && previous != this)
        previous->Render();

    buttonRowY = 0.0f;
    const float lh = boxRowHeight();
    const float d = font ? font->Descender() : 0.0f;

    float top = y;
    if (!lines.empty())
        top = RenderMessageBody(lh);
    else if (!entryLabels.empty())
        top = RenderFormBody(lh, d);
    else
        top = RenderFieldBody(lh, d);

    // While a value stands refused, the title bar says why.
    const bool refused = !refusal.empty();
    opaque(refused ? kRefusalColour : textColour);
    fillQuad(x, top, x + boxWidth, top + lh + 2.0f);
    opaque(backgroundColour);
    drawText(x, top + lh + 0.5f * d, fitText(refused ? refusal : title, boxWidth));

    for (int n = 0; n < static_cast<int>(buttons.size()); ++n)
        RenderButton(n);

    colour(textColour);
}

float CTextInput::DrawnTop(float height) const
{
    return std::max(std::min(y, screenHeight - height), 0.0f);
}

float CTextInput::RenderMessageBody(float lh)
{
    const int n = static_cast<int>(lines.size());
    const int count = ShownLineCount();
    firstLine = std::clamp(firstLine, 0, n - count);
    const float height = messageBoxHeight(count, lh);
    const float top = DrawnTop(height);
    buttonRowY = top + height;
    colour(backgroundColour);
    backgroundQuad(x, top, x + boxWidth, buttonRowY);
    colour(textColour);
    const float room = boxWidth - 4.0f - (count < n ? ScrollMarkWidth() : 0.0f);
    for (int row = 0; row < count; ++row)
        drawText(x, top + messageLineBaseline(row, lh),
                 fitText(lines[static_cast<std::size_t>(firstLine + row)], room));
    if (count < n)
        DrawScrollMarks(top, lh, count);
    return top;
}

void CTextInput::DrawScrollMarks(float top, float lh, int count) const
{
    // Triangles in the column right of the lines: one pointing up in the
    // first line's upper half while lines lie above, one pointing down in
    // the last line's lower half while lines lie below.
    const float mid = x + boxWidth - 0.5f * ScrollMarkWidth();
    const float half = 0.3f * ScrollMarkWidth();
    const float first = top + messageLineBaseline(-1, lh) + 2.0f;  // first line's top
    const float last = top + messageLineBaseline(count - 1, lh);    // last line's baseline
    glBegin(GL_TRIANGLES);
    if (firstLine > 0) {
        glVertex3f(mid - half, first + 0.45f * lh, kZ);
        glVertex3f(mid + half, first + 0.45f * lh, kZ);
        glVertex3f(mid, first + 0.05f * lh, kZ);
    }
    if (firstLine + count < static_cast<int>(lines.size())) {
        glVertex3f(mid - half, last - 0.45f * lh, kZ);
        glVertex3f(mid + half, last - 0.45f * lh, kZ);
        glVertex3f(mid, last - 0.05f * lh, kZ);
    }
    glEnd();
}

float CTextInput::RenderFormBody(float lh, float d)
{
    const int n = static_cast<int>(entryLabels.size());
    const float r = formRowHeight(lh);
    // The selected entry is shown even when the window has room for none.
    const int count = std::min(n, std::max(formEntriesThatFit(screenHeight, lh, padY), 1));
    firstEntry = firstShownRow(selectedEntry, firstEntry, count, n);
    const float height = formBoxHeight(count, lh, padY);
    const float top = DrawnTop(height);
    buttonRowY = top + height;
    colour(backgroundColour);
    backgroundQuad(x, top, x + boxWidth, buttonRowY);
    colour(textColour);

    const float colonX = x + labelWidth - charAdvance(':') - 2.0f;
    const float fieldX = x + labelWidth;
    for (int row = 0; row < count; ++row) {
        const int i = firstEntry + row;
        const float baseline = top + static_cast<float>(row + 2) * r + 0.5f * d;
        colour(i == refusedEntry ? kRefusalColour : textColour);
        drawText(x, baseline, entryLabels[static_cast<std::size_t>(i)]);
        drawText(colonX, baseline, ":");
        // A cut entry's text ends in a mark, which the text leaves room for.
        const bool cut = cutEntries.count(i) != 0;
        const std::string mark = cut ? "..." : "";
        const float textWidth = std::max(fieldWidth - textAdvance(mark), 0.0f);
        if (i != selectedEntry) {
            // A form whose values fall short of its labels shows the rest empty.
            if (i >= static_cast<int>(entryValues.size()))
                continue;
            const std::string& value = entryValues[static_cast<std::size_t>(i)];
            drawText(fieldX, baseline,
                     cut ? fittingPrefix(value, textWidth) + mark : fitText(value, fieldWidth));
            continue;
        }

        const float fieldTop = top + static_cast<float>(row + 1) * r + 2.0f;
        frame(fieldX, fieldTop, fieldX + fieldWidth, fieldTop + lh + 2.0f);
        const bool withChoices = [&] {
            const auto it = choices.find(i);
            return it != choices.end() && !it->second.empty();
        }();
        if (withChoices) {
            drawText(fieldX, baseline, fitText("<" + editText + ">", fieldWidth));
        } else {
            fieldStart = fieldViewStart(editText, cursor, fieldStart, textWidth);
            drawText(fieldX, baseline, shownField(editText, fieldStart, textWidth) + mark);
        }

        if (CaretBlinks() && BlinkCaretVisible()) {
            const float cx =
                static_cast<float>(static_cast<int>(labelWidth) +
                                   static_cast<int>(caretOffset(editText, fieldStart, cursor)));
            caret(x + cx, fieldTop, fieldTop + lh + 2.0f);
        }
    }
    return top;
}

float CTextInput::RenderFieldBody(float lh, float d)
{
    const float height = fieldBoxHeight(lh, padY);
    const float top = DrawnTop(height);
    buttonRowY = top + height;
    colour(backgroundColour);
    backgroundQuad(x, top, x + boxWidth, buttonRowY);
    colour(textColour);

    const float baseline = top + 2.0f * lh + padY + 0.5f * d;
    drawText(x, baseline, label);
    drawText(x + labelWidth - charAdvance(':') - 2.0f, baseline, ":");
    frame(x + labelWidth, top + lh + padY, x + labelWidth + fieldWidth, top + 2.0f * lh + 2.0f * padY);
    fieldStart = fieldViewStart(editText, cursor, fieldStart, fieldWidth);
    drawText(x + labelWidth, baseline, shownField(editText, fieldStart, fieldWidth));

    const float cx = x + labelWidth + caretOffset(editText, fieldStart, cursor);
    caret(cx, top + lh + padY, top + 2.0f * lh + padY);
    return top;
}

bool CTextInput::CaretBlinks() const
{
    if (!lines.empty() || entryLabels.empty())
        return false;
    if (selectedEntry < 0 || selectedEntry >= static_cast<int>(entryLabels.size()))
        return false;
    return !HasChoices();
}

bool CTextInput::BlinkPhaseOver(std::int64_t now) const
{
    return restartBlink || now - lastBlink >= blinkMs * 1000000;
}

bool CTextInput::CaretStepDue(std::int64_t now) const
{
    return CaretBlinks() && BlinkPhaseOver(now);
}

bool CTextInput::BlinkCaretVisible()
{
    const std::int64_t now = steadyNanoseconds();
    if (BlinkPhaseOver(now)) {
        lastBlink = now;
        // A fresh phase starts with the caret shown.
        cursorVisible = restartBlink || !cursorVisible;
        restartBlink = false;
    }
    return cursorVisible;
}

void CTextInput::RenderButton(int n)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GetButtonRect(n, x0, y0, x1, y1);
    const float left = static_cast<float>(x0);
    const float top = static_cast<float>(y0);

    colour(textColour);
    fillQuad(left, top, static_cast<float>(x1 + 1), static_cast<float>(y1 + 1));

    colour(backgroundColour);
    const std::string& whole = buttons[static_cast<std::size_t>(n)];
    const float w = textAdvance(whole);
    const float limit = static_cast<float>(static_cast<int>(buttonWidth));
    std::string shown = whole;
    while (!shown.empty() && !(textAdvance(shown) < limit))
        shown = utf8::prefix(shown, utf8::length(shown) - 1);
    if (shown.empty())
        return;
    const float offset = std::max(0.0f, static_cast<float>(static_cast<int>(buttonWidth) >> 1) - 0.5f * w);
    drawText(left + offset, top + 1.25f * lineHeight, shown);
}
