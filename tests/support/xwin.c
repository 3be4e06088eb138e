/* Test helper: finds a top-level X window by the start of its title and
 *   xwin close PREFIX   asks it to close as a window manager does
 *                       (WM_PROTOCOLS / WM_DELETE_WINDOW client message);
 *   xwin size PREFIX    prints its size as WIDTHxHEIGHT;
 *   xwin title PREFIX   prints its whole title.
 * The title is the UTF-8 name that window managers show (_NET_WM_NAME), or
 * the legacy name where a window has none.
 * Exit 0 on success, 1 when no such window exists, 2 on usage errors. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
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

static Window findWindow(Display* dpy, Window w, const char* prefix)
{
    char* name = titleOf(dpy, w);
    if (name) {
        int match = strncmp(name, prefix, strlen(prefix)) == 0;
        XFree(name);
        if (match)
            return w;
    }
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i)
        found = findWindow(dpy, children[i], prefix);
    if (children)
        XFree(children);
    return found;
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy)
        return 2;
    Window w = findWindow(dpy, DefaultRootWindow(dpy), argv[2]);
    if (!w) {
        XCloseDisplay(dpy);
        return 1;
    }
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
        XGetWindowAttributes(dpy, w, &a);
        printf("%dx%d\n", a.width, a.height);
    } else if (strcmp(argv[1], "title") == 0) {
        char* name = titleOf(dpy, w);
        if (name) {
            printf("%s\n", name);
            XFree(name);
        }
    } else {
        XCloseDisplay(dpy);
        return 2;
    }
    XCloseDisplay(dpy);
    return 0;
}
