/*
 * Computes text-box heights from the row height lh, with message lines every lh+4 and form entries
 * every lh+2; each fit count passes the box's zero-row height and its row step to rowsThatFit.
 */
#include "toolkit/box_heights.h"

#include <algorithm>

#include "toolkit/shown_rows.h"

float messageLineStep(float lh)
{
    return lh + 4.0f;
}

float messageBoxHeight(int lines, float lh)
{
    // Three extra steps beyond the lines, e.g. lh=20 with one line gives 4*24=96.
    return static_cast<float>(lines + 3) * messageLineStep(lh);
}

float messageLineBaseline(int row, float lh)
{
    // Spaced by lh+2, not the lh+4 step; row 0 sits at 2*(lh+2).
    return static_cast<float>(row + 2) * (lh + 2.0f);
}

int messageLinesThatFit(float room, float lh)
{
    return rowsThatFit(room, messageBoxHeight(0, lh), messageLineStep(lh));
}

float formRowHeight(float lh)
{
    return lh + 2.0f;
}

float formBoxHeight(int entries, float lh, float padY)
{
    return padY + static_cast<float>(entries + 3) * formRowHeight(lh);
}

int formEntriesThatFit(float room, float lh, float padY)
{
    return rowsThatFit(room, formBoxHeight(0, lh, padY), formRowHeight(lh));
}

float fieldBoxHeight(float lh, float padY)
{
    // Independent of the number of entries.
    return 5.0f * lh + 2.0f * padY;
}

float smallestBoxHeight(float lh)
{
    return std::max({messageBoxHeight(1, lh), formBoxHeight(1, lh, defaultBoxPadY),
                     fieldBoxHeight(lh, defaultBoxPadY)});
}
