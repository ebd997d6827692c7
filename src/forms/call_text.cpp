// SPDX-License-Identifier: MIT
#include "call_text.h"

#include "text.h"

namespace telvox {

QString NormaliseInitString(const QString& text)
{
    // Trimming comes before the prefix test, so leading blanks cannot hide an existing prefix: "
    // atdt " becomes "ATDT", and "z" becomes "ATZ".
    std::string init = AsciiUpper(Trim(text.toStdString()));
    // rfind at position 0 is a prefix test. Empty input stays empty and gets no "AT".
    if (!init.empty() && init.rfind("AT", 0) != 0)
        init.insert(0, "AT");
    return QString::fromStdString(init);
}

std::optional<TComPort> ComPortFromText(const QString& portText)
{
    if (portText.size() < 4)
        return std::nullopt;
    // Only the fourth character counts, so "COM2:" and "xyz2" both give dpCOM2.
    switch (portText.at(3).unicode()) {
    case '1':
        return dpCOM1;
    case '2':
        return dpCOM2;
    case '3':
        return dpCOM3;
    case '4':
        return dpCOM4;
    default:
        return std::nullopt;
    }
}

} // namespace telvox
