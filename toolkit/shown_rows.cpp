#include "toolkit/shown_rows.h"

#include <algorithm>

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
    int first = std::clamp(previousFirst, 0, last);
    if (s < first)
        first = s;
    else if (s >= first + count)
        first = s - count + 1;
    return std::clamp(first, 0, last);
}
