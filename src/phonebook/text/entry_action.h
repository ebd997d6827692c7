// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace telvox {

// What a command on a phone book line does with the line's text.
struct EntryAction
{
    enum Kind { Nothing, Call, Open };
    Kind kind = Nothing;
    std::string target; // the number to call, or the link to open

    bool operator==(const EntryAction&) const = default;
};

// Activating a line (double click, Enter, "Chiama"): a number is called;
// otherwise the line is opened as MailAction() opens it.
EntryAction ActivateAction(std::string_view text);

// "Invia E-Mail": a web address is opened as it stands, an e-mail address
// (in its normal form) as a "mailto:" link; anything else does nothing.
EntryAction MailAction(std::string_view text);

// "Apri Web": only a web address is opened.
EntryAction WebAction(std::string_view text);

} // namespace telvox
