#pragma once
// Tests that open real windows: they need a display. Windows always has
// its desktop; on Linux that is an X display, and a bare one (as under
// xvfb-run) needs a little help first.
#include <juce_core/juce_core.h>

#if ! defined(_WIN32)
#include <dlfcn.h>
#endif

namespace vrig::test
{

inline bool hasDisplay()
{
#if defined(_WIN32)
    return true;
#else
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
#endif
}

// A bare X server (no window manager, as under xvfb-run) lacks atoms the
// framework only looks up and then uses unchecked; create them before the
// first window opens. The connection stays open so the server keeps them.
inline void prepareBareDisplay()
{
#if ! defined(_WIN32)
    [[maybe_unused]] static const bool prepared = [] {
        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY);

        if (x11 == nullptr)
            return false;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        auto* display = openDisplay != nullptr ? openDisplay (nullptr) : nullptr;

        if (display == nullptr || internAtom == nullptr)
            return false;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO" })
            internAtom (display, name, 0);

        return true;
    }();
#endif
}

// The first member of a fixture whose other members talk to the display (an
// editor does): the framework reads the display's atoms when it first does.
struct PreparedDisplay
{
    PreparedDisplay()
    {
        if (hasDisplay())
            prepareBareDisplay();
    }
};

} // namespace vrig::test
