// SPDX-License-Identifier: MIT
#include "app/instance_access.h"

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvox {

std::string ParentFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool IsPrivateFolder(const std::string& dir)
{
    struct stat st = {};
    if (::lstat(dir.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool MakePrivateFolder(const std::string& dir)
{
    // mkdir never follows a link at the last name, so a link planted there
    // fails here or in the check below.
    if (::mkdir(dir.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(dir);
}

bool PeerIsThisUser(int socketFd)
{
    ucred peer = {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    return peer.uid == ::geteuid();
}

} // namespace telvox
