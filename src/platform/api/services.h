// SPDX-License-Identifier: MIT
#pragma once

namespace telvox {

class Prompter;
class SerialPorts;
class Telephony;
class LinkOpener;

// The platform services the windows use, passed in at start-up.
struct Services
{
    Prompter& prompter;
    SerialPorts& serialPorts;
    Telephony& telephony;
    LinkOpener& links;
};

} // namespace telvox
