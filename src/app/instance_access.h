// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace telvox {

// Who may reach the socket through which later starts hand their request to
// the running Telvox: only this user, on both ends.

// The folder part of a path ("." for a bare name).
std::string ParentFolder(const std::string& path);

// Whether dir is a real folder (not a link to one) owned by this user that
// nobody else may read, write or enter.
bool IsPrivateFolder(const std::string& dir);

// Creates dir with mode 0700 when it is missing; true only when it is then a
// private folder as above. A folder someone else made first is refused, never
// taken over or changed.
bool MakePrivateFolder(const std::string& dir);

// Whether the process at the other end of a connected Unix socket runs as
// this user (the credentials the kernel recorded at connect or listen).
bool PeerIsThisUser(int socketFd);

} // namespace telvox
