// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/link_opener.h"
#include "platform/api/prompter.h"
#include "platform/api/serial_port.h"
#include "platform/api/telephony.h"

#include <memory>

namespace telvox::bench {

// Nobody answers prompts in a measurement: none is expected, and no call or
// link leaves the process.
class SilentPlatform : public Prompter, public SerialPorts, public Telephony, public LinkOpener
{
public:
    // Every kind of message, whatever its buttons, is answered Ok, so any confirmation the
    // measured code asks for goes ahead as if accepted.
    Answer message(MessageKind, const QString&, MessageButtons) override { return Answer::Ok; }
    std::optional<Answer> messageWhile(MessageKind, const QString&, MessageButtons,
                                       const std::function<bool()>&) override
    {
        // Answers Ok at once and never calls the predicate.
        return Answer::Ok;
    }
    // An empty optional is the cancelled answer; the password, open-file and save-file boxes below
    // answer the same way.
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> passwordBox(const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const OpenFileRequest&) override { return {}; }
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest&) override { return {}; }
    void beep() override {}
    // No port ever opens, and the failure pointer is left untouched.
    std::unique_ptr<SerialConnection> open(int, SerialOpenFailure*) override { return nullptr; }
    // No call is placed; the caller always gets -2.
    int requestMakeCall(const QString&) override { return -2; }
    void open(const QString&) override {}
};

} // namespace telvox::bench
