// SPDX-License-Identifier: MIT
#include "app/instance_client.h"

#include "phonebook/file/fd_closer.h"

#include "app/instance_access.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace telvox {

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on fd until the deadline; false when it passed.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

std::string InstanceSocketPath(const EnvReader& env)
{
    const std::string runtime = env("XDG_RUNTIME_DIR");
    // After su or sudo the variable can still name the previous user's folder.
    if (!runtime.empty() && IsPrivateFolder(runtime))
        return runtime + "/telvox.socket";
    std::string temp = env("TMPDIR");
    if (temp.empty())
        temp = "/tmp";
    return temp + "/telvox-" + std::to_string(::getuid()) + "/telvox.socket";
}

HandOff HandToRunningInstance(const std::string& socketPath, const InstanceRequest& request, int timeoutMs)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof(address.sun_path))
        return HandOff::NoInstance;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

    // Only a socket of this user's own, in a folder nobody else can enter.
    if (!IsPrivateFolder(ParentFolder(socketPath)))
        return HandOff::NoInstance;
    struct stat st = {};
    if (::lstat(socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return HandOff::NoInstance;

    const FdCloser socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return HandOff::NoInstance;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // A socket left behind by a Telvox that crashed refuses the connection.
        if (errno != EAGAIN)
            return HandOff::NoInstance;
        // The queue of connections is full: the running Telvox is busy (or
        // flooded) and may take this one in a moment.
        if (Clock::now() >= deadline)
            return HandOff::NoAnswer;
        ::poll(nullptr, 0, 10);
    }
    // Whoever listens there must be this user too: the number never goes to
    // a program of someone else.
    if (!PeerIsThisUser(socket.get()))
        return HandOff::NoInstance;

    const std::string line = EncodeRequest(request);
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(socket.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && waitFor(socket.get(), POLLOUT, deadline))
            continue;
        return HandOff::NoAnswer;
    }

    std::string reply;
    while (reply.find('\n') == std::string::npos && reply.size() < 64) {
        if (!waitFor(socket.get(), POLLIN, deadline))
            return HandOff::NoAnswer;
        char buffer[64];
        const ssize_t n = ::recv(socket.get(), buffer, sizeof(buffer), 0);
        if (n > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR && errno != EAGAIN)
            return HandOff::NoAnswer;
    }
    return reply == "ok\n" ? HandOff::Delivered : HandOff::NoAnswer;
}

} // namespace telvox
