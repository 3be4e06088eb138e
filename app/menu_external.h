// Menu actions that open dialogs owned by other parts of the shell: the
// fractal information dialog, the fractal set file dialogs and the System
// Information box. Each says so on the status panel while its dialog is not
// part of the program yet. Main thread only.
#pragma once

#include <string>
#include <vector>

void openFractalInformation();
void loadFractalsFromDialog();
void saveFractalsFromDialog();
// Opens the System Information box with these lines.
void openSystemInformationBox(const std::vector<std::string>& lines);
