/*
 * Each action only posts a fixed notice to the status panel through postMessage; no dialog opens,
 * and the System Information lines are ignored.
 */
#include "app/menu_external.h"

#include "toolkit/message_overlay.h"

void openFractalInformation()
{
    postMessage("Fractal information is not available");
}

void loadFractalsFromDialog()
{
    postMessage("Loading fractal sets is not available");
}

void saveFractalsFromDialog()
{
    postMessage("Saving fractal sets is not available");
}

void openSystemInformationBox(const std::vector<std::string>&)
{
    postMessage("System information is not available");
}
