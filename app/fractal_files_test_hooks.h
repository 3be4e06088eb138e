// The dialog behind the fractal set file dialogs (app/fractal_files.h),
// replaceable so that tests run without the system's. Included only by
// app/fractal_files_dialogs.cpp and the tests.
#pragma once

namespace platform {
class FileDialog;
}

// The dialog used by loadFractalsFromDialog and saveFractalsDialog; null
// restores the system's own.
void setFractalFileDialog(platform::FileDialog* dialog);
