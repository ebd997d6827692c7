// SPDX-License-Identifier: MIT
#pragma once

#include "app/display_check.h"
#include "app/instance_request.h"

#include <string>

namespace telvox {

// The local socket through which one Telvox per user takes the requests of
// later starts: $XDG_RUNTIME_DIR/telvox.socket when that is a private folder
// of this user, else telvox.socket in the private folder telvox-<uid> of
// $TMPDIR or /tmp (made by the running Telvox when it claims the socket).
std::string InstanceSocketPath(const EnvReader& env = ProcessEnv);

enum class HandOff {
    NoInstance, // no Telvox of this user listens there (no socket, one left by a crash, a stranger's)
    Delivered,  // the running Telvox took the request
    NoAnswer,   // a Telvox is there but did not take it in time
};

// Hands the request to the Telvox listening on socketPath. Plain POSIX, so it
// runs before any Qt application object (and thus any display) exists. Only
// a socket of this user in a private folder, served by a process of this
// user, is spoken to; anything else counts as no instance.
HandOff HandToRunningInstance(const std::string& socketPath, const InstanceRequest& request, int timeoutMs = 10000);

} // namespace telvox
