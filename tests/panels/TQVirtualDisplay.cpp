// Editor windows of the panel tests live on the virtual display that the test command starts
// (Xvfb). A bare X server knows none of the window-manager atoms that a desktop session has
// created long before a program starts, and JUCE looks those up without creating them: a
// window made with one of them missing fails with BadAtom. They are created here, once, before
// main, as any session's window manager would have.

#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace
{
/** The connection that holds the atoms, closed when the process ends (as the end of the
    process would close it anyway), so that leak checkers see nothing left behind. */
struct HeldDisplay
{
    using CloseDisplay = int (*) (void*);

    ~HeldDisplay()
    {
        if (display != nullptr && close != nullptr)
            close (display);
    }

    void* display = nullptr;
    CloseDisplay close = nullptr;
};

HeldDisplay heldDisplay;

bool createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    auto* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    auto intern = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));
    bool done = false;

    if (open != nullptr && intern != nullptr)
    {
        if (auto* display = open (nullptr))
        {
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN" })
                intern (display, name, 0);

            // The connection stays open while the tests run: a server whose last client leaves
            // resets itself and forgets every atom.
            heldDisplay.display = display;
            heldDisplay.close = reinterpret_cast<HeldDisplay::CloseDisplay> (::dlsym (x11, "XCloseDisplay"));
            done = true;
        }
    }

    return done;   // the library stays loaded with the connection
}

[[maybe_unused]] const bool windowManagerAtoms = createWindowManagerAtoms();
} // namespace
