// SPDX-License-Identifier: MIT
#pragma once

#include "app/command_line.h"
#include "app/instance_request.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace telvox {

// What the start decided before any Qt application object exists.
struct StartPlan
{
    CommandLine commandLine;
    InstanceRequest request;
    std::string socketPath;
};

// The part of a start that needs no window system: --help and --version, a
// wrong argument, handing the request to the Telvox already running, and the
// display check. Returns the exit status when the program ends here (text
// written to out or err); nothing when this Telvox goes on to open its
// windows with `plan`.
std::optional<int> StartWithoutWindows(const std::vector<std::string>& args, StartPlan& plan, std::FILE* out,
                                       std::FILE* err);

} // namespace telvox
