// The "Fractal information" dialog: the current record of the fractal set as
// nine editable rows in the program's dialog box (`infoDialog`, a form with
// "OK" and "Cancel"). OK writes the rows back into the record, applies it and
// queues it again. Main thread only.
#pragma once

#include <string>
#include <vector>

// Opens the dialog on the current record (the menu's "Information" action);
// a row whose text is cut to the 40-character field is marked as cut.
// Requests no frame. Returns false, with a message, when there is no current
// record or the dialog box is already open.
bool showFractalInformation();

// The text a row shows for `value`: fixed-point notation with six decimals
// ("%Lf"), or, when that is longer than the 40-character field, the shortest
// exponent form that reads back as the same value (3e40 as "3e+40", where
// its first 40 digits would read as a number ten times smaller).
std::string infoFieldText(long double value);

// Appends `label` to labels and infoFieldText(value) to values.
void addInfoField(const std::string& label, long double value, std::vector<std::string>& labels,
                  std::vector<std::string>& values);

// The dialog's form callback. "Cancel" closes without changes. Otherwise
// it writes into the record the box was opened on, even when another one
// became current meanwhile; when a load has replaced the set since, it says
// so (console and status panel), changes nothing and closes. Only rows whose
// text differs from the one shown are read; the others keep the record's
// exact value. Every changed row is checked first: a row that is not a
// number of its field's kind, or whose number is out of range, is reported
// and the dialog stays open with the record untouched, that row selected
// and marked and the reason in its title bar. Otherwise the record
// becomes current again and is applied and queued; two frames are
// requested. Before that, console and status panel say which changed row
// was stored shortened (a text cut to the field, to how many characters)
// and which had text after its number that was ignored. Labels and values
// that differ in number are reported and change nothing. True closes the
// box.
bool fractalInfoCallback(std::string button, std::vector<std::string> labels,
                         std::vector<std::string> values, void* userData);
