// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace telvox {

// An error whose text is shown to the user by the general error display.
class TelvoxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace telvox
