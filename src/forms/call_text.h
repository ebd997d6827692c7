// SPDX-License-Identifier: MIT
#pragma once

#include "dialerPlus.h"

#include <QString>

#include <optional>

namespace telvox {

// The modem initialisation string as the call sends it: trimmed (bytes 0..32),
// ASCII upper case, and "AT" in front unless empty or already there.
QString NormaliseInitString(const QString& text);

// The dialer port named by the fourth character of a port text ("COM3:" ->
// dpCOM3); nothing when there is no such character or it is not 1..4.
std::optional<TComPort> ComPortFromText(const QString& portText);

} // namespace telvox
