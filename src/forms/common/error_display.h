// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>

namespace telvox {

class Prompter;

// The general error display: an error that ended a command is shown to the
// user in an error box with its text, and the program goes on.
void ShowError(Prompter& prompter, const QString& text);
void ShowError(Prompter& prompter, const std::exception& error);

} // namespace telvox
