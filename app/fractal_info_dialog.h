// The "Fractal information" dialog: the current record of the fractal set as
// nine editable rows in the program's dialog box (`infoDialog`, a form with
// "OK" and "Cancel"). OK writes the rows back into the record, applies it and
// queues it again. Main thread only.
#pragma once

#include <string>
#include <vector>

// Opens the dialog on the current record (the menu's "Information" action).
// Requests no frame. Returns false, with a message, when there is no current
// record or the dialog box is already open.
bool showFractalInformation();

// Appends `label` to labels and `value` in fixed-point notation with six
// decimals ("%Lf") to values.
void addInfoField(const std::string& label, long double value, std::vector<std::string>& labels,
                  std::vector<std::string>& values);

// The dialog's form callback. "Cancel" closes without changes. Otherwise
// every row is checked first: a row that is not a number of its field's kind,
// or whose number is out of range, is reported (console and status panel)
// and the dialog stays open with the record untouched. Valid rows are
// written into the current record, which is applied and queued; two frames
// are requested. True closes the box.
bool fractalInfoCallback(std::string button, std::vector<std::string> labels,
                         std::vector<std::string> values, void* userData);
