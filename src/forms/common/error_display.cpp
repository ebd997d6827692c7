// SPDX-License-Identifier: MIT
#include "forms/common/error_display.h"

#include "platform/api/prompter.h"

namespace telvox {

void ShowError(Prompter& prompter, const QString& text)
{
    // Only an Ok button is offered, so the answer is ignored.
    prompter.message(MessageKind::Error, text, MessageButtons::Ok);
}

void ShowError(Prompter& prompter, const std::exception& error)
{
    // what() is read as UTF-8 and shown through the text overload.
    ShowError(prompter, QString::fromUtf8(error.what()));
}

} // namespace telvox
