// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvox {

// What the command line asks for.
struct CommandLine
{
    enum class Action { Run, Help, Version, Error };

    Action action = Action::Run;
    // The number argument as given (a number, tel: or callto: link), if any.
    std::optional<std::string> argument;
    // For Action::Error: the one-line message for standard error.
    std::string error;
    // Qt's own -platform and -display options, passed on to Qt unchanged;
    // the display check looks at them.
    std::string platform;
    std::string display;
};

// Reads the arguments after the program name. Qt's usual options (-platform,
// -display, -style, -session, ...) are accepted and left for Qt; "--" ends
// the options.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The number a command-line argument carries, or why it is refused.
struct CallArgument
{
    std::string number;  // as the user would have typed it, separators kept
    std::string refusal; // not empty: the Italian message that refuses it
};

// "tel:+39%2006%201234", "callto:0612345", "callto://0612345" or a plain
// "06 1234": the scheme is removed, the tel: parameters (";phone-context=..."
// and the like) dropped, percent escapes of a link decoded; blanks, dashes,
// dots, slashes and brackets stay for the number clean-up of the call. An
// empty number, one longer than kMaxNumberLength characters, or one holding
// anything but kNumberCharacters is refused.
CallArgument NumberFromArgument(std::string_view argument);

// Checks a number handed over by another Telvox the same way.
std::string RefusalForNumber(std::string_view number);

inline constexpr std::size_t kMaxNumberLength = 80;
// Digits, the visual separators and the dialling signs "+ * # ,".
inline constexpr std::string_view kNumberCharacters = "0123456789 -./()+*#,";

// The texts of --help and --version, each ending in a line feed.
std::string HelpText();
std::string VersionText();

} // namespace telvox
