// SPDX-License-Identifier: MIT
#include "app/display_check.h"

#include <cstdlib>
#include <string_view>

namespace telvox {

namespace {

// "xcb:option=1;offscreen" lists two platforms, each with its options.
bool onlyX11(std::string_view platforms)
{
    // Stays false when no entry names a platform (for example "" or ";:opt"), so a setting without
    // platform names is not taken as X11 only.
    bool any = false;
    while (!platforms.empty()) {
        const std::size_t end = platforms.find(';');
        std::string_view entry = platforms.substr(0, end);
        // Drops the options after the colon, so "xcb:option=1" is compared as "xcb".
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) {
            // A single non-xcb entry, as in "xcb;offscreen", means Qt may not need DISPLAY.
            if (entry != "xcb")
                return false;
            any = true;
        }
        if (end == std::string_view::npos)
            break;
        // Skips past the semicolon to the next entry.
        platforms.remove_prefix(end + 1);
    }
    return any;
}

} // namespace

std::string ProcessEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string MissingDisplayMessage(const CommandLine& commandLine, const EnvReader& env)
{
    // The -platform option wins over QT_QPA_PLATFORM.
    const std::string platform = !commandLine.platform.empty() ? commandLine.platform : env("QT_QPA_PLATFORM");
    const bool hasX11 = !commandLine.display.empty() || !env("DISPLAY").empty();
    // No platform named means Qt's default, which can use either an X11 or a Wayland display.
    if (platform.empty()) {
        if (hasX11 || !env("WAYLAND_DISPLAY").empty())
            return {};
        return "telvox: nessuno schermo grafico disponibile (DISPLAY e WAYLAND_DISPLAY non sono impostate).";
    }
    if (!onlyX11(platform) || hasX11)
        return {};
    return "telvox: nessuno schermo X11 disponibile (DISPLAY non è impostata).";
}

std::string UnreachableDisplayMessage(const CommandLine& commandLine, const EnvReader& env)
{
    // Names the display in the message: -display first, then DISPLAY, then WAYLAND_DISPLAY.
    std::string display = !commandLine.display.empty() ? commandLine.display : env("DISPLAY");
    if (display.empty())
        display = env("WAYLAND_DISPLAY");
    if (display.empty())
        return "telvox: impossibile aprire lo schermo grafico.";
    return "telvox: impossibile collegarsi allo schermo grafico " + display + ".";
}

} // namespace telvox
