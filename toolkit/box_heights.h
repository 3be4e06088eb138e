// The heights of a text box's parts, in units of the box's row height lh
// (the font's line height / 1.5, read by boxRowHeight in text.h): the one
// home of the box layout that the drawing follows and that the font-size
// rule keeps within the window. Pure arithmetic.
#pragma once

// Vertical spacing of the field and form layouts unless a box sets its own.
constexpr float defaultBoxPadY = 5.0f;

// A message box: title, the lines, and room for the buttons below them;
// one line every messageLineStep.
float messageLineStep(float lh);
float messageBoxHeight(int lines, float lh);
// Baseline of the message line drawn in row `row` (from 0), below the top.
float messageLineBaseline(int row, float lh);
// How many message lines fit in a box that may be `room` high.
int messageLinesThatFit(float room, float lh);

// A form: title, the entries and the buttons; one entry every formRowHeight.
float formRowHeight(float lh);
float formBoxHeight(int entries, float lh, float padY);
// How many entries fit in a form that may be `room` high.
int formEntriesThatFit(float room, float lh, float padY);

// A single-field box: title, the field and the buttons.
float fieldBoxHeight(float lh, float padY);

// Height of the tallest kind of box with one row (a line, an entry or the
// field), at the default spacing.
float smallestBoxHeight(float lh);
