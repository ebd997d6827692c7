// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace telvox {

// Watches Qt's messages while the application object is being built. When
// the window system cannot be reached Qt ends the program with a fatal
// message and an abort; under this guard it ends instead with exit status 1
// and the given one-line message on standard error, and Qt's warnings of
// that moment are not shown. Once the guard goes, the warnings it held are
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
