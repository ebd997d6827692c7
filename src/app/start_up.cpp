// SPDX-License-Identifier: MIT
#include "app/start_up.h"

#include "app/display_check.h"
#include "app/instance_client.h"

namespace telvox {

// Runs three checks in a fixed order, filling `plan` as it goes: the command line, the hand-off to
// a running instance, then the display. Each check can end the start with an exit status. A caller
// gets nullopt only after all three have passed, and then `plan` holds the parsed command line,
// the request and the socket path.
std::optional<int> StartWithoutWindows(const std::vector<std::string>& args, StartPlan& plan, std::FILE* out,
                                       std::FILE* err)
{
    plan.commandLine = ParseCommandLine(args);
    switch (plan.commandLine.action) {
    case CommandLine::Action::Help:
        std::fputs(HelpText().c_str(), out);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(VersionText().c_str(), out);
        return 0;
    case CommandLine::Action::Error:
        std::fprintf(err, "%s\n", plan.commandLine.error.c_str());
        // A wrong argument exits with 2, which keeps it apart from the status 1 used when the
        // start fails for other reasons.
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    plan.request = RequestFromCommandLine(plan.commandLine);
    plan.socketPath = InstanceSocketPath();
    // A second start never opens a window or the serial port itself.
    switch (HandToRunningInstance(plan.socketPath, plan.request)) {
    // The running instance took the request, so this process has nothing left to do and ends
    // successfully.
    case HandOff::Delivered:
        return 0;
    case HandOff::NoAnswer:
        std::fprintf(err, "telvox: Telvox è già in esecuzione ma non risponde.\n");
        return 1;
    case HandOff::NoInstance:
        break;
    }

    // The display is checked only after the hand-off, so a start without a display can still pass
    // its request to a running instance.
    if (const std::string message = MissingDisplayMessage(plan.commandLine); !message.empty()) {
        std::fprintf(err, "%s\n", message.c_str());
        return 1;
    }
    return std::nullopt;
}

} // namespace telvox
