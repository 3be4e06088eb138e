/*
 * Pure arithmetic for a view too short for all its rows: how many rows fit, which row comes first
 * so that the selected row shows, and how many rows a wheel turn moves.
 */
#include "toolkit/shown_rows.h"

#include <algorithm>
#include <cmath>

int rowsThatFit(float room, float fixedHeight, float rowHeight)
{
    if (!(rowHeight > 0.0f) || !(room > fixedHeight))
        return 0;
    return static_cast<int>((room - fixedHeight) / rowHeight);
}

int firstShownRow(int selected, int previousFirst, int count, int total)
{
    const int last = std::max(total - std::max(count, 1), 0);
    const int s = std::clamp(selected, 0, std::max(total - 1, 0));
    // For example, selected 9, previousFirst 2, count 5 and total 20: since 9 >= 2 + 5, first
    // becomes 9 - 5 + 1 = 5, which shows rows 5 to 9.
    int first = std::clamp(previousFirst, 0, last);
    if (s < first)
        first = s;
    else if (s >= first + count)
        first = s - count + 1;
    return std::clamp(first, 0, last);
}

int wheelRows(double offset, int total)
{
    if (std::isnan(offset) || offset == 0.0)
        return 0;
    const double limit = static_cast<double>(std::max(total, 1));
    const int rows = static_cast<int>(std::clamp(offset, -limit, limit));
    // A finer wheel still moves one.
    if (rows == 0)
        return offset > 0.0 ? 1 : -1;
    return rows;
}
