// SPDX-License-Identifier: MIT
#pragma once

#include "app/command_line.h"

#include <functional>
#include <string>

namespace telvox {

// Reads an environment variable; empty when unset.
using EnvReader = std::function<std::string(const char* name)>;

// The environment of this process.
std::string ProcessEnv(const char* name);

// Without a display Qt aborts with a long English text. This tells, before
// the application object exists, whether the window system Qt is going to
// use has a display named: the -platform option or QT_QPA_PLATFORM decide
// the platform; only X11 (xcb) and Qt's default need DISPLAY (or -display),
// the default also takes WAYLAND_DISPLAY. Other platforms (offscreen,
// wayland, eglfs, ...) are left to Qt. Returns the one-line Italian message
// for standard error, or nothing when a display is there.
std::string MissingDisplayMessage(const CommandLine& commandLine, const EnvReader& env = ProcessEnv);

// The message for a display that is named but cannot be reached.
std::string UnreachableDisplayMessage(const CommandLine& commandLine, const EnvReader& env = ProcessEnv);

} // namespace telvox
