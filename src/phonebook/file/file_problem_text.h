// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <sys/types.h>
#include <system_error>

namespace telvox {

// Why a file could not be used, in Italian words for the user: an errno value
// ("permesso negato"), or the kind of a file that is not a regular one
// (st_mode of stat: "è una cartella").
std::string ErrorReasonText(int error);
std::string FileKindText(mode_t mode);

// errno values whose message() is ErrorReasonText, so that an error shown to
// the user reads in Italian; they compare equal to the std::errc values.
const std::error_category& ItalianErrnoCategory();

} // namespace telvox
