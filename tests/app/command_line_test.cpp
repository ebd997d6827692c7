// SPDX-License-Identifier: MIT
// The command line as a plain function: options, the number argument, and
// the display check, as tables.
#include "app/command_line.h"
#include "app/display_check.h"

#include <gtest/gtest.h>

#include <map>

namespace telvox {
namespace {

using Action = CommandLine::Action;

// Returns text repeated the given number of times, so a case can build a long run of a two-byte
// UTF-8 sequence; zero or a negative count gives an empty string.
std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Each case runs ParseCommandLine over its arguments and checks every result field. Qt's options
// take their value with them, so in "-platform offscreen 123" only "123" is the number. After "--"
// a leading dash no longer marks an option. A second number makes the action Error, while the
// first number is still kept as the argument.
TEST(CommandLineTest, ReadsOptionsAndTheNumberArgument)
{
    // The platform and display fields hold the values given to Qt's -platform and -display
    // options, and stay empty when those options are absent.
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        Action action;
        std::optional<std::string> argument;
        std::string platform;
        std::string display;
    };
    const Case cases[] = {
        {"nothing", {}, Action::Run, std::nullopt, "", ""},
        {"a number", {"0612345"}, Action::Run, "0612345", "", ""},
        {"a link", {"tel:+39%2006%201234"}, Action::Run, "tel:+39%2006%201234", "", ""},
        {"an empty argument", {""}, Action::Run, "", "", ""},
        {"a lone dash is a number", {"-"}, Action::Run, "-", "", ""},
        {"--help", {"--help"}, Action::Help, std::nullopt, "", ""},
        {"-h beats a number", {"0612345", "-h"}, Action::Help, "0612345", "", ""},
        {"--version", {"--version"}, Action::Version, std::nullopt, "", ""},
        {"Qt's platform option", {"-platform", "offscreen", "123"}, Action::Run, "123", "offscreen", ""},
        {"Qt's option with =", {"--platform=xcb"}, Action::Run, std::nullopt, "xcb", ""},
        {"Qt's display option", {"-display", ":5"}, Action::Run, std::nullopt, "", ":5"},
        {"Qt's flag", {"-reverse", "12"}, Action::Run, "12", "", ""},
        {"Qt's session option", {"-session", "abc", "12"}, Action::Run, "12", "", ""},
        {"after --, a dash is a number", {"--", "-12"}, Action::Run, "-12", "", ""},
        {"unknown option", {"-x"}, Action::Error, std::nullopt, "", ""},
        {"unknown long option", {"--dial=12"}, Action::Error, std::nullopt, "", ""},
        {"Qt option without its value", {"-platform"}, Action::Error, std::nullopt, "", ""},
        {"two numbers", {"06", "1234"}, Action::Error, "06", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine got = ParseCommandLine(c.args);
        EXPECT_EQ(got.action, c.action);
        // For Help and Version the argument is not compared, so the number listed in the "-h beats
        // a number" case is never checked.
        if (c.action != Action::Help && c.action != Action::Version) {
            EXPECT_EQ(got.argument, c.argument);
        }
        EXPECT_EQ(got.platform, c.platform);
        EXPECT_EQ(got.display, c.display);
        // Error text must be present exactly when the action is Error; it is streamed out so that
        // a failure shows what the parser said.
        EXPECT_EQ(got.error.empty(), c.action != Action::Error) << got.error;
    }
}

// NumberFromArgument trims outer blanks and decodes percent escapes only after a tel: or callto:
// prefix. It drops tel: parameters at a literal semicolon, so an encoded %3B stays in the text and
// is refused. The 80-character limit applies after decoding: "tel:" plus 78 ones plus "%20" plus
// "2" decodes to 80 characters and is accepted.
TEST(CommandLineTest, TakesTheNumberOutOfTheArgument)
{
    struct Case
    {
        const char* name;
        std::string argument;
        // An empty number means the argument was refused, and refusal then holds the Italian
        // message the user sees.
        std::string number; // empty: refused
        std::string refusal;
    };
    // The three refusal messages are compared word for word, so any change to their wording must
    // be made here too.
    const std::string tooLong = "Numero troppo lungo: al massimo 80 caratteri.";
    const std::string none = "Nessun numero da chiamare.";
    const std::string notAllowed = "Il numero contiene caratteri non ammessi.";
    // The length is counted in characters, not bytes, and it is checked before the allowed
    // characters. Forty "é" plus forty "1" is 80 characters in 120 bytes, and it fails only
    // because "é" is not allowed. With forty-one "é" the text is 81 characters, so it is refused
    // as too long instead.
    const Case cases[] = {
        {"plain number", "0612345", "0612345", ""},
        {"separators kept", "06 1234-5.6 (7)/8", "06 1234-5.6 (7)/8", ""},
        {"dialling signs kept", "+39*31#06,,12", "+39*31#06,,12", ""},
        {"outer blanks trimmed", "  06 1234\t", "06 1234", ""},
        {"plain text is not decoded", "06%201234", "", notAllowed},
        {"tel: decoded", "tel:+39%2006%201234", "+39 06 1234", ""},
        {"TEL: in capitals", "TEL:0612345", "0612345", ""},
        {"tel: parameters dropped", "tel:0612345;phone-context=+39;ext=12", "0612345", ""},
        {"tel: dashes", "tel:06-12-34", "06-12-34", ""},
        {"encoded semicolon is part of the text", "tel:06%3B12", "", notAllowed},
        {"callto:", "callto:0612345", "0612345", ""},
        {"callto://", "callto://0612345", "0612345", ""},
        {"callto:// with slash and query", "callto://0612345/?call", "0612345", ""},
        {"broken escape stays", "tel:06%2", "", notAllowed},
        {"non-hex escape stays", "tel:06%zz1", "", notAllowed},
        {"80 characters", "tel:" + std::string(80, '1'), std::string(80, '1'), ""},
        {"80 characters after decoding", "tel:" + std::string(78, '1') + "%20" + "2", std::string(78, '1') + " 2", ""},
        {"81 characters", std::string(81, '1'), "", tooLong},
        {"81 characters in a link", "callto:" + std::string(81, '5'), "", tooLong},
        {"80 characters, some of two bytes", repeat("\xC3\xA9", 40) + std::string(40, '1'), "", notAllowed},
        {"81 characters, some of two bytes", repeat("\xC3\xA9", 41) + std::string(40, '1'), "", tooLong},
        {"empty", "", "", none},
        {"blanks", "   ", "", none},
        {"tel: alone", "tel:", "", none},
        {"tel: with parameters only", "tel:;phone-context=+39", "", none},
        {"callto:// alone", "callto://", "", none},
        {"encoded blanks only", "tel:%20%20", "", none},
        {"encoded line feed", "tel:06%0A1234", "", notAllowed},
        {"encoded NUL", "tel:06%001234", "", notAllowed},
        {"DEL",
         "06\x7f"
         "1234",
         "", notAllowed},
        // Only what a telephone number holds reaches the dial command.
        {"a modem command after a semicolon", "06;ATDT0990,,,", "", notAllowed},
        {"letters", "0800-FLOWERS", "", notAllowed},
        {"encoded letters", "tel:06%41TZ", "", notAllowed},
        {"invalid UTF-8", "tel:06%FF12", "", notAllowed},
        {"right-to-left override",
         "06\xE2\x80\xAE"
         "21",
         "", notAllowed},
        {"inner tab", "06\t12", "", notAllowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallArgument got = NumberFromArgument(c.argument);
        EXPECT_EQ(got.number, c.number);
        EXPECT_EQ(got.refusal, c.refusal);
    }
}

// The help text must contain every listed form of the number argument and both options. The
// version text must match exactly, including its final newline.
TEST(CommandLineTest, HelpListsTheFormsInItalian)
{
    const std::string help = HelpText();
    for (const char* form : {"telvox 0612345", "telvox \"06 1234\"", "telvox tel:+39%2006%201234",
                             "telvox callto:0612345", "--help", "--version", "Uso: telvox"}) {
        SCOPED_TRACE(form);
        EXPECT_NE(help.find(form), std::string::npos);
    }
    EXPECT_EQ(VersionText(), "Telvox 1.0\n");
}

// MissingDisplayMessage refuses only when the chosen platform needs an X display and DISPLAY is
// empty or unset. A -platform option outranks QT_QPA_PLATFORM. "xcb" with options is still
// refused, while a list with a fallback after the semicolon is accepted. A -display option is
// enough to supply a display.
TEST(DisplayCheckTest, RefusesToStartOnlyWhenTheWindowSystemHasNoDisplay)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> env;
        std::vector<std::string> args;
        bool refused;
    };
    const Case cases[] = {
        {"nothing set", {}, {}, true},
        {"X11 display", {{"DISPLAY", ":0"}}, {}, false},
        {"Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, false},
        {"empty DISPLAY counts as unset", {{"DISPLAY", ""}}, {}, true},
        {"offscreen needs no display", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, false},
        {"minimal needs no display", {{"QT_QPA_PLATFORM", "minimal"}}, {}, false},
        {"wayland is left to Qt", {{"QT_QPA_PLATFORM", "wayland"}}, {}, false},
        {"xcb without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
        {"xcb with DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, {}, false},
        {"xcb with options", {{"QT_QPA_PLATFORM", "xcb:nograb"}}, {}, true},
        {"a list with a fallback", {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, {}, false},
        {"-platform beats the environment", {{"QT_QPA_PLATFORM", "xcb"}}, {"-platform", "offscreen"}, false},
        {"-platform xcb", {{"DISPLAY", ""}}, {"-platform", "xcb"}, true},
        {"-display names one", {}, {"-display", ":3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any name the case does not set reads as an empty string, so an unset variable and an
        // empty one look the same to the check.
        const EnvReader env = [&c](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        const std::string message = MissingDisplayMessage(ParseCommandLine(c.args), env);
        EXPECT_EQ(!message.empty(), c.refused) << message;
        if (!message.empty()) {
            // The refusal must fit on a single line.
            EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
        }
    }
}

} // namespace
} // namespace telvox
