/*
 * Installs Xlib's error handlers. A protocol error that names a resource made by another client is
 * logged and skipped. Any other protocol error, and a lost connection, is logged and ends the
 * program with displayLostExitCode.
 */
#include "platform/display_errors.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/fatal_exit.h"

namespace platform {

namespace {

// The resource an error of this kind names; other errors name none.
bool namesResource(unsigned char errorCode)
{
    // These error codes carry the offending id in resourceid.
    switch (errorCode) {
    case BadWindow:
    case BadPixmap:
    case BadCursor:
    case BadFont:
    case BadDrawable:
    case BadColor:
    case BadGC:
        return true;
    default:
        return false;
    }
}

// Whether `id` was made by another client: every client makes its
// resources within the range the server gave it at connection.
bool ofAnotherClient(Display* display, XID id)
{
    // Zero is None, which no client owns.
    if (id == 0)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(display));
    if (!setup)
        return false;
    // Clearing the mask bits leaves the base: with base 0x04000000 and mask 0x001FFFFF, 0x04000123
    // is ours and 0x02200005 is another's.
    return (id & ~static_cast<XID>(setup->resource_id_mask)) != setup->resource_id_base;
}

std::string describe(Display* display, const XErrorEvent& error)
{
    char text[256] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    char where[96];
    std::snprintf(where, sizeof where, " (request %u.%u, resource 0x%lx)", error.request_code,
                  error.minor_code, error.resourceid);
    return std::string("X error: ") + text + where;
}

int onProtocolError(Display* display, XErrorEvent* error)
{
    const std::string what = describe(display, *error);
    // Both tests must hold; an error on this program's own resources, or one naming none, exits.
    if (namesResource(error->error_code) && ofAnotherClient(display, error->resourceid)) {
        consoleLine(what + "; the window of another program is gone, going on");
        return 0;
    }
    consoleLine(what);
    consoleLine("The display refused a request for this program's windows. Exiting");
    fatalExit(displayLostExitCode);
}

int onConnectionLost(Display* display)
{
    // The display may be null here, and an empty name is left out of the message.
    const char* name = display ? DisplayString(display) : nullptr;
    consoleLine(std::string("The connection to the display ") + (name && *name ? name : "") +
                " was lost. Exiting");
    fatalExit(displayLostExitCode);
}

}  // namespace

void installDisplayErrorHandlers()
{
    // These replace Xlib's defaults process-wide.
    XSetIOErrorHandler(onConnectionLost);
    XSetErrorHandler(onProtocolError);
}

}  // namespace platform
