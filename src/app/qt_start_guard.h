// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace telvox {

// Watches Qt's messages while the application object is being built. When
// the window system cannot be reached Qt ends the program with a fatal
// message and an abort; under this guard it ends instead with exit status 1
// and one line on standard error: the given message when the display cannot
// be reached, else the first line of Qt's reason. Qt's warnings of that
// moment are not shown. Once the guard goes, the warnings it held are
// passed on as usual.
class QtStartGuard
{
public:
    explicit QtStartGuard(std::string fatalMessage);
    ~QtStartGuard();
    QtStartGuard(const QtStartGuard&) = delete;
    QtStartGuard& operator=(const QtStartGuard&) = delete;
};

} // namespace telvox
