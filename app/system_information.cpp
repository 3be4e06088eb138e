/*
 * Builds the text of the "System information" dialog from the compute, display and sharing
 * settings, then opens the shared info dialog with those lines.
 */
#include "app/system_information.h"

#include "app/device_list.h"
#include "app/state.h"
#include "compute/opencl_devices.h"
#include "toolkit/message_overlay.h"
#include "toolkit/text_input.h"

std::vector<std::string> systemInformationLines()
{
    const OpenCLDeviceRecord* device = menuDevice(clDeviceIndex);
    std::string precision;
    // Extended precision is reported only in CPU mode; otherwise the double flag decides, and
    // neither flag gives single.
    if (cpuMode && useExtended)
        precision = labelExtendedPrecision;
    else if (useDouble)
        precision = labelDoublePrecision;
    else
        precision = "Single precision";

    // Without the GL2 path the renderer is palette emulation; with it, interop in use reports 3.0.
    std::string renderer = "1.2 (palette emulation)";
    if (useGL2)
        renderer = interopInUse ? "3.0" : "2.0";

    std::string sharing;
    if (!sharingSelectable())
        sharing = "Not Available";
    else if (interopAllowed)
        sharing = "Enabled";
    else
        sharing = "Available (Not Enabled)";

    // The first line names the CPU in CPU mode, else the selected device, or is empty when no
    // device matches the index.
    return {
        cpuMode ? std::string(labelCPU) : (device ? device->name : std::string()),
        "Compute Precision :" + precision,
        std::string("Output mode         : ") + (tenBitColour ? "10-bits" : "8-bits") + " per channel",
        std::string("Internal bit depth  : ") + "16-bits" + " per channel",
        "Renderer               : OpenGL " + renderer,
        "OpenGL/OpenCL Interop: " + sharing,
        "",
        "CLZentrop V" + versionString,
        "",
        "",
        "Press [RETURN]/[ENTER] to continue",
    };
}

bool openSystemInformation()
{
    CTextInput& box = infoDialog;
    // Pushing a box that is already open would link the stack into a loop.
    if (box.IsOpen()) {
        postMessage("The dialog box is already open");
        return false;
    }
    // The box is positioned and given its lines before Measure and Push.
    box.Reset(mainWindow, 2, "System Information");
    box.x = 100.0f;
    box.y = 100.0f;
    box.lines = systemInformationLines();
    box.Measure();
    setOkCancelButtons(box);
    // Returns what Push reports.
    return box.Push();
}
