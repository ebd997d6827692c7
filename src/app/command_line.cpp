// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include "phonebook/text/text.h"

#include <algorithm>
#include <array>

namespace telvox {

namespace {

// Qt's own options that take a value in the next argument, and those that
// stand alone (QGuiApplication and QApplication remove them from argv).
constexpr std::array<std::string_view, 13> kQtOptionsWithValue = {"-platform",
                                                                  "-platformpluginpath",
                                                                  "-platformtheme",
                                                                  "-plugin",
                                                                  "-qwindowgeometry",
                                                                  "-qwindowicon",
                                                                  "-qwindowtitle",
                                                                  "-display",
                                                                  "-geometry",
                                                                  "-style",
                                                                  "-stylesheet",
                                                                  "-session",
                                                                  "-title"};
// These take no value: written with "=", one fails the flag test and, not being in the list above,
// is refused.
constexpr std::array<std::string_view, 5> kQtFlags = {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount"};

bool contains(const auto& list, std::string_view word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Ignores ASCII case, so "TEL:" and "CallTo:" match their schemes.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// "%20" becomes a blank; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The condition i + 2 < size makes sure both hex digits exist: "%2" at the end of the text is
    // copied as it is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            // "%2F" gives 2*16+15 = 47, a '/'. Any byte may come out of this; RefusalForNumber
            // checks the result afterwards.
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t characterCount(std::string_view text)
{
    // Continuation bytes have 10 as their two top bits: "è" is two bytes and counts as one
    // character.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string unknownOption(const std::string& option)
{
    return "telvox: opzione non riconosciuta: " + option + " (telvox --help elenca le forme ammesse)";
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine result;
    bool optionsEnded = false;
    // Marks the result as an error and returns a copy of it, so a call ends parsing with the
    // message.
    const auto fail = [&result](std::string message) {
        result.action = CommandLine::Action::Error;
        result.error = std::move(message);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first "--" ends the options; a later one is taken as the number.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is an argument, not an option.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            // Help and version return at once and ignore everything else, even a number already
            // read.
            if (arg == "-h" || arg == "--help") {
                result.action = CommandLine::Action::Help;
                return result;
            }
            if (arg == "--version") {
                result.action = CommandLine::Action::Version;
                return result;
            }
            // Qt takes its options with one dash or two.
            std::string option = arg.starts_with("--") ? arg.substr(1) : arg;
            std::string value;
            bool hasValue = false;
            // "--platform=xcb" becomes the option "-platform" with the value "xcb".
            if (const auto eq = option.find('='); eq != std::string::npos) {
                value = option.substr(eq + 1);
                option.resize(eq);
                hasValue = true;
            }
            if (contains(kQtFlags, option) && !hasValue)
                continue;
            // The message quotes the argument as the user typed it, dashes and value included.
            if (!contains(kQtOptionsWithValue, option))
                return fail(unknownOption(arg));
            if (!hasValue) {
                // "-display :0" uses up two arguments; i is moved past the value.
                if (i + 1 >= args.size())
                    return fail("telvox: manca il valore dell'opzione " + arg);
                value = args[++i];
            }
            // Only -platform and -display are kept in the result; the other Qt options are checked
            // and then dropped.
            if (option == "-platform")
                result.platform = value;
            else if (option == "-display")
                result.display = value;
            continue;
        }
        // A second argument that is not an option fails, so a number with spaces must arrive as
        // one quoted argument.
        if (result.argument)
            return fail("telvox: un solo numero alla volta (tra virgolette se contiene spazi)");
        result.argument = arg;
    }
    return result;
}

// The checks run in order and the first failure decides the message; an empty result means the
// number is accepted.
std::string RefusalForNumber(std::string_view number)
{
    if (TrimmedView(number).empty())
        return "Nessun numero da chiamare.";
    // Control bytes such as tab and line feed are refused before the length is counted.
    if (std::any_of(number.begin(), number.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
        return "Il numero contiene caratteri non ammessi.";
    // The length is counted in characters, so up to 80 of them pass.
    if (characterCount(number) > kMaxNumberLength)
        return "Numero troppo lungo: al massimo " + std::to_string(kMaxNumberLength) + " caratteri.";
    // What a telephone number holds: digits, the blanks and signs people
    // write between them, and the dialling signs. Letters, ";" and anything
    // beyond ASCII would reach the modem's command line.
    if (number.find_first_not_of(kNumberCharacters) != std::string_view::npos)
        return "Il numero contiene caratteri non ammessi.";
    return {};
}

CallArgument NumberFromArgument(std::string_view argument)
{
    std::string_view text = TrimmedView(argument);
    std::string number;
    bool link = false;
    // Only the first scheme that matches is removed, whatever its case.
    for (std::string_view scheme : {std::string_view("tel:"), std::string_view("callto:")}) {
        if (startsWithNoCase(text, scheme)) {
            text.remove_prefix(scheme.size());
            link = true;
            break;
        }
    }
    if (link) {
        if (text.starts_with("//"))
            text.remove_prefix(2);
        // Parameters (";phone-context=...", ";ext=...") and a query ("?call")
        // are not part of the number.
        text = text.substr(0, text.find_first_of(";?"));
        if (text.ends_with('/'))
            text.remove_suffix(1);
        // Only links are decoded: a plain "06%2012" keeps its '%' and is refused, since '%' is not
        // in kNumberCharacters.
        number = percentDecoded(text);
    } else {
        number = std::string(text);
    }
    // The text is trimmed again because decoding can leave blanks at the ends: "tel:%2006" decodes
    // to " 06", which becomes "06".
    number = std::string(TrimmedView(number));

    CallArgument result;
    result.refusal = RefusalForNumber(number);
    // A refused argument leaves number empty; callers read refusal first.
    if (result.refusal.empty())
        result.number = std::move(number);
    return result;
}

std::string HelpText()
{
    // The text writes out the limit of 80 and the allowed characters itself, so it must be changed
    // by hand along with kMaxNumberLength and kNumberCharacters.
    return "Uso: telvox [NUMERO | tel:NUMERO | callto:NUMERO]\n"
           "\n"
           "Telvox, compositore telefonico con rubrica.\n"
           "\n"
           "Senza argomenti apre il tastierino. Con un numero lo scrive nel campo del\n"
           "numero e lo chiama, come se fosse stato digitato e fosse stato premuto\n"
           "\"Chiama\". Se Telvox è già aperto, il numero passa alla finestra già aperta\n"
           "e questo secondo avvio termina subito; senza numero la porta in primo piano.\n"
           "\n"
           "Forme del numero:\n"
           "  telvox 0612345                un numero\n"
           "  telvox \"06 1234\"              un numero con spazi, trattini o punti\n"
           "  telvox tel:+39%2006%201234    un collegamento tel: (i codici %XX sono\n"
           "                                decodificati, i parametri dopo \";\" ignorati)\n"
           "  telvox callto:0612345         un collegamento callto: (anche callto://0612345)\n"
           "\n"
           "Il numero non può essere vuoto né superare 80 caratteri; può contenere solo\n"
           "cifre, spazi, i separatori - . / ( ) e i segni + * # ,\n"
           "\n"
           "Opzioni:\n"
           "  -h, --help     mostra questo aiuto ed esce\n"
           "  --version      mostra la versione ed esce\n";
}

std::string VersionText()
{
    return "Telvox 1.0\n";
}

} // namespace telvox
