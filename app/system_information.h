// The "System Information" box: what computes the image, in which precision,
// and how it is shown, in the program's dialog box. Main thread only.
#pragma once

#include <string>
#include <vector>

// The eleven lines of the box for the current settings.
std::vector<std::string> systemInformationLines();

// Opens `infoDialog` as the System Information message box on top of the
// open boxes; Enter or a button closes it. Returns false, with a status
// message, when the dialog box is already open.
bool openSystemInformation();
