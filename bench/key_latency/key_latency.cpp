// Key-to-picture latency of a running window: sends a key press and release
// through the X server's test extension (as a real keyboard would arrive),
// then grabs a region of the window through shared memory until it differs
// from the picture before the key, and prints the time from the release to
// the first changed grab. Between presses it waits until the window has
// been still for a while, and a little more by a varying amount, so the
// presses fall at every phase of the program's loop.
//
//   zentrop_key_latency WINDOW PRESSES KEY [KEY ...]
//
// WINDOW is the X window id (decimal or 0x hex); the keys are X key names
// used in turn (for example Down Up, to move a menu highlight back and
// forth). Prints one latency in milliseconds a line, then
// "median N ms over M presses". A press whose change never came within
// 3 s is printed as "none" and left out of the median.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds stillFor{300};
constexpr milliseconds changeLimit{3000};
constexpr milliseconds grabPause{1};

// A shared-memory image of the top left of the window, where the menus are.
class Grabber {
public:
    Grabber(Display* display, Window window) : display_(display), window_(window)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        width_ = std::min(attributes.width, 800);
        height_ = std::min(attributes.height, 600);
        image_ = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                 &shm_, width_, height_);
        shm_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(display, &shm_);
        XSync(display, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    }
    ~Grabber()
    {
        XShmDetach(display_, &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    std::vector<char> grab()
    {
        XShmGetImage(display_, window_, image_, 0, 0, AllPlanes);
        return {image_->data, image_->data + image_->bytes_per_line * image_->height};
    }

    bool differs(const std::vector<char>& from)
    {
        XShmGetImage(display_, window_, image_, 0, 0, AllPlanes);
        return std::memcmp(image_->data, from.data(), from.size()) != 0;
    }

private:
    Display* display_;
    Window window_;
    int width_ = 0, height_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
};

// Grabs until the picture has not changed for `stillFor`, and returns it.
std::vector<char> stillPicture(Grabber& grabber)
{
    std::vector<char> picture = grabber.grab();
    Clock::time_point since = Clock::now();
    while (Clock::now() - since < stillFor) {
        std::this_thread::sleep_for(milliseconds(10));
        if (grabber.differs(picture)) {
            picture = grabber.grab();
            since = Clock::now();
        }
    }
    return picture;
}

// Milliseconds from the key's release to the first changed grab, or a
// negative value when none came.
double pressAndTime(Display* display, Grabber& grabber, unsigned keycode)
{
    const std::vector<char> before = stillPicture(grabber);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XSync(display, False);
    const Clock::time_point released = Clock::now();
    while (Clock::now() - released < changeLimit) {
        if (grabber.differs(before))
            return std::chrono::duration<double, std::milli>(Clock::now() - released).count();
        std::this_thread::sleep_for(grabPause);
    }
    return -1.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WINDOW PRESSES KEY [KEY ...]\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int presses = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor) || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "the X server lacks XTEST or MIT-SHM\n");
        return 2;
    }
    std::vector<unsigned> keycodes;
    for (int i = 3; i < argc; ++i) {
        const KeySym sym = XStringToKeysym(argv[i]);
        const unsigned code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "unknown key %s\n", argv[i]);
            return 2;
        }
        keycodes.push_back(code);
    }

    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    std::vector<double> times;
    {
        Grabber grabber(display, window);
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> jitter(0, 50);
        for (int i = 0; i < presses; ++i) {
            std::this_thread::sleep_for(milliseconds(jitter(random)));
            const double ms = pressAndTime(display, grabber, keycodes[i % keycodes.size()]);
            if (ms < 0) {
                std::printf("none\n");
                continue;
            }
            std::printf("%.1f\n", ms);
            times.push_back(ms);
        }
    }
    XCloseDisplay(display);
    if (times.empty())
        return 1;
    std::printf("median %.1f ms over %zu presses\n", median(times), times.size());
    return 0;
}
