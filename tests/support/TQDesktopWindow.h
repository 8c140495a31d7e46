#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tqtest
{

/** A plain window on the (virtual) desktop, so that the components inside it are showing.
    Xvfb runs without a window manager, which leaves some window-manager atoms undefined;
    JUCE installs its forgiving X error handler only in a standalone application, so the
    test installs one of the same kind before the first window opens. */
class DesktopWindow : public juce::Component
{
public:
    DesktopWindow (int w, int h)
    {
        ignoreXErrors();
        setName ("test window");
        setSize (w, h);
        addToDesktop (0);
        setVisible (true);
    }

    ~DesktopWindow() override
    {
        removeAllChildren();
        removeFromDesktop();
    }

    static void ignoreXErrors()
    {
        static juce::DynamicLibrary x11;
        static bool installed = false;

        if (installed)
            return;

        installed = true;
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (x11.open ("libX11.so.6"))
            if (auto* set = reinterpret_cast<SetHandler> (x11.getFunction ("XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }
};

} // namespace tqtest
