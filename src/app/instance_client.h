// SPDX-License-Identifier: MIT
#pragma once

#include "display_check.h"
#include "instance_request.h"

#include <string>

namespace telvox {

// The local socket through which one Telvox per user takes the requests of
// later starts: $XDG_RUNTIME_DIR/telvox.socket (a folder of the user's own),
// else telvox-<uid>.socket in $TMPDIR or /tmp.
std::string InstanceSocketPath(const EnvReader& env = ProcessEnv);

enum class HandOff {
    NoInstance, // no Telvox listens there (no socket, or one left by a crash)
    Delivered,  // the running Telvox took the request
    NoAnswer,   // a Telvox is there but did not take it in time
};

// Hands the request to the Telvox listening on socketPath. Plain POSIX, so it
// runs before any Qt application object (and thus any display) exists. A
// socket that belongs to another user is not spoken to.
HandOff HandToRunningInstance(const std::string& socketPath, const InstanceRequest& request, int timeoutMs = 10000);

} // namespace telvox
