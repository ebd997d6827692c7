// SPDX-License-Identifier: MIT
#pragma once

#include "fakes.h"
#include "platform/api/services.h"
#include "scripted_prompter.h"

namespace telvox::test {

// The platform services of a window test: a scripted prompter and recording
// fakes of the rest. A fixture derives from it to reach them by name.
struct FakePlatform
{
    ScriptedPrompter prompter;
    RecordingSerialPorts ports;
    FixedTelephony telephony;
    RecordingLinkOpener links;
    Services services{prompter, ports, telephony, links};
};

} // namespace telvox::test
