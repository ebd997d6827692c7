// SPDX-License-Identifier: MIT
#pragma once

#include "app/command_line.h"

#include <optional>
#include <string>
#include <string_view>

namespace telvox {

// What a start of Telvox asks the dial pad to do, whether in its own window
// or handed to the Telvox already running.
struct InstanceRequest
{
    enum class Kind { Show, Call, Refuse };

    Kind kind = Kind::Show;
    // Call: the number for the number field. Refuse: the message to show.
    std::string text;

    bool operator==(const InstanceRequest&) const = default;
};

// Show without a number argument, Call with a number, Refuse with the reason
// a number argument is refused.
InstanceRequest RequestFromCommandLine(const CommandLine& commandLine);

// One line ending in "\n": "show", "call\t<number>" or "refuse\t<message>".
std::string EncodeRequest(const InstanceRequest& request);
// The request of one line (without its "\n"); nothing for anything else. A
// number is checked again as on the command line.
std::optional<InstanceRequest> DecodeRequest(std::string_view line);

// The longest line the running Telvox reads.
inline constexpr std::size_t kMaxRequestLine = 4096;

} // namespace telvox
