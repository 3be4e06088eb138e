/* Test helper: finds the top-level X window of one process (by the process
 * id the window carries, _NET_WM_PID) whose title starts with PREFIX
 * (default "Zentrop", which tells the program's main window from its
 * hidden one), and
 *   xwin close PID [PREFIX]   asks it to close as a window manager does
 *                             (WM_PROTOCOLS / WM_DELETE_WINDOW message);
 *   xwin size PID [PREFIX]    prints its size as WIDTHxHEIGHT;
 *   xwin title PID [PREFIX]   prints its whole title;
 *   xwin focus PID [PREFIX]   gives it the keyboard focus and prints its id
 *                             (decimal) once the focus is held; fails, for
 *                             the caller to try again, while the window is
 *                             not yet viewable or the server refuses.
 * Windows of other processes are never touched, whatever their title.
 * The title is the UTF-8 name that window managers show (_NET_WM_NAME), or
 * the legacy name where a window has none.
 * Exit 0 on success, 1 when no such window exists (or it holds no focus),
 * 2 on usage errors. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The window's title, to be released with XFree; NULL when it has none. */
static char* titleOf(Display* dpy, Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* utf8 = NULL;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 65536, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after,
                           &utf8) == Success &&
        utf8) {
        if (format == 8)
            return (char*)utf8;
        XFree(utf8);
    }
    char* name = NULL;
    if (XFetchName(dpy, w, &name) && name)
        return name;
    return NULL;
}

/* The process id the window names, or 0 when it names none. */
static unsigned long pidOf(Display* dpy, Window w)
{
    Atom type;
    int format;
    unsigned long count, after, pid = 0;
    unsigned char* data = NULL;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data) {
        /* Xlib hands 32-bit items over as longs. */
        if (format == 32 && count == 1)
            pid = *(unsigned long*)data;
        XFree(data);
    }
    return pid;
}

static int matches(Display* dpy, Window w, unsigned long pid, const char* prefix)
{
    if (pidOf(dpy, w) != pid)
        return 0;
    char* name = titleOf(dpy, w);
    if (!name)
        return 0;
    int match = strncmp(name, prefix, strlen(prefix)) == 0;
    XFree(name);
    return match;
}

static Window findWindow(Display* dpy, Window w, unsigned long pid, const char* prefix)
{
    if (matches(dpy, w, pid, prefix))
        return w;
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i)
        found = findWindow(dpy, children[i], pid, prefix);
    if (children)
        XFree(children);
    return found;
}

/* A window may go away while it is looked at; that is no error here. */
static int ignoreErrors(Display* dpy, XErrorEvent* e)
{
    (void)dpy;
    (void)e;
    return 0;
}

/* The server refuses the focus to a window that is not viewable, as the
 * program's window is between its creation and its mapping; the focus is
 * only taken once it is, and reported only once the server says it is held. */
static int focus(Display* dpy, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable)
        return 1;
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XSync(dpy, False);
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focused, &revert);
    if (focused != w)
        return 1;
    printf("%lu\n", (unsigned long)w);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    char* end = NULL;
    const unsigned long pid = strtoul(argv[2], &end, 10);
    if (!*argv[2] || *end || pid == 0)
        return 2;
    const char* prefix = argc == 4 ? argv[3] : "Zentrop";
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy)
        return 2;
    XSetErrorHandler(ignoreErrors);
    Window w = findWindow(dpy, DefaultRootWindow(dpy), pid, prefix);
    if (!w) {
        XCloseDisplay(dpy);
        return 1;
    }
    int status = 0;
    if (strcmp(argv[1], "close") == 0) {
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &ev);
        XFlush(dpy);
    } else if (strcmp(argv[1], "size") == 0) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, w, &a))
            printf("%dx%d\n", a.width, a.height);
        else
            status = 1;
    } else if (strcmp(argv[1], "title") == 0) {
        char* name = titleOf(dpy, w);
        if (name) {
            printf("%s\n", name);
            XFree(name);
        }
    } else if (strcmp(argv[1], "focus") == 0) {
        status = focus(dpy, w);
    } else {
        status = 2;
    }
    XCloseDisplay(dpy);
    return status;
}
