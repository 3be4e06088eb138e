// Which rows of a list or box a window too short for all of them shows.
// Shared by the menus and the text boxes. Pure arithmetic.
#pragma once

// How many rows `rowHeight` high fit beside the `fixedHeight` of a box's
// other parts when the box may be `room` high; 0 when none does.
int rowsThatFit(float room, float fixedHeight, float rowHeight);

// The first of `count` consecutive rows out of `total` to show so that row
// `selected` is among them: `previousFirst` when it already is, else the
// nearest first row that shows it.
int firstShownRow(int selected, int previousFirst, int count, int total);

// Whole rows a wheel offset moves a view of `total` rows by (positive for
// a wheel turned up): the offset's whole part, at most `total` either way,
// and at least one for any turn. 0 for no turn.
int wheelRows(double offset, int total);
