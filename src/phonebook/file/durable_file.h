// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/file/fd_closer.h"

#include <filesystem>
#include <string_view>

namespace telvox {

// Writes all of content to fd; returns 0 or an errno value.
int WriteAll(int fd, std::string_view content);

// A rename that refuses an existing target. Returns 0 or an errno value.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Syncs a folder, so that renames and new names in it are on disk.
void SyncDirectory(const std::filesystem::path& dir);

// Copies the regular file `from` to the new name `to`, never over an
// existing name: the copy is written and synced under `temp` first, so a
// file named `to` is always complete. Returns 0 or an errno value.
int CopyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                  const std::filesystem::path& temp);

} // namespace telvox
