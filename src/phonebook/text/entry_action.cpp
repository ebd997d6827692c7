// SPDX-License-Identifier: MIT
#include "phonebook/text/entry_action.h"

#include "phonebook/text/contact_text.h"
#include "phonebook/text/text.h"

namespace telvox {

EntryAction ActivateAction(std::string_view text)
{
    std::string number = CleanDirectNumber(text);
    if (!number.empty())
        return {EntryAction::Call, std::move(number)};
    return MailAction(text);
}

EntryAction MailAction(std::string_view text)
{
    // IsEmailText rewrites an address to its normal form: the link uses it.
    std::string copy(text);
    if (IsWebText(copy))
        return {EntryAction::Open, Trim(copy)};
    if (IsEmailText(copy))
        return {EntryAction::Open, "mailto:" + Trim(copy)};
    return {};
}

EntryAction WebAction(std::string_view text)
{
    if (IsWebText(text))
        return {EntryAction::Open, Trim(text)};
    return {};
}

} // namespace telvox
