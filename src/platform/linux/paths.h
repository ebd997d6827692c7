// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace telvox {

// The folder of the phone book: the executable's folder when a rubrica.csv
// already lies there (portable use), otherwise $XDG_DATA_HOME/Vardolin/Telvox,
// created when missing.
QString PhoneBookDirectory();

} // namespace telvox
