// SPDX-License-Identifier: MIT
#include "throwaway_user.h"

#include <QProcess>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstdio>

#include <fcntl.h>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telvox::test {

namespace {

// Counts the users this process has made; together with the pid it keeps every name unique within
// one run and across test processes running at once.
std::atomic<int> g_counter{0};

// Runs a user administration command; its error text when it fails.
std::string runAdmin(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waits up to a minute, then kills and reaps the command so no zombie is left; an empty result
    // means success.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return program.toStdString() + " did not end";
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return (program + " " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError())).toStdString();
    return {};
}

// The parent gets the child's pid, or -1 when fork fails. The child arms the alarm before become()
// runs, so a hang while changing user is cut off too. Restoring SIG_DFL makes SIGALRM end the
// child, which WaitForChild reports as 128 + 14 = 142. fn's return value becomes the exit status,
// which keeps only its low 8 bits.
pid_t forkChild(const std::function<void()>& become, const std::function<int()>& fn, unsigned timeoutSeconds)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child: only plain system calls from here, then _exit.
    ::alarm(timeoutSeconds);
    ::signal(SIGALRM, SIG_DFL);
    if (become)
        become();
    ::_exit(fn());
}

} // namespace

ThrowawayUser::ThrowawayUser()
{
    if (::geteuid() != 0) {
        m_problem = "only root can make a second user";
        return;
    }
    // For example, pid 4321 making its second user gives "tvx4321x2".
    m_name = "tvx" + std::to_string(::getpid()) + "x" + std::to_string(++g_counter);
    m_problem = runAdmin("useradd", {"--system", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin",
                                     QString::fromStdString(m_name)});
    if (!m_problem.empty()) {
        m_name.clear();
        return;
    }
    const passwd* entry = ::getpwnam(m_name.c_str());
    if (entry == nullptr) {
        m_problem = "useradd made " + m_name + " but it cannot be found";
        return;
    }
    m_uid = entry->pw_uid;
    m_gid = entry->pw_gid;
}

ThrowawayUser::~ThrowawayUser()
{
    if (!m_name.empty())
        runAdmin("userdel", {QString::fromStdString(m_name)});
}

void ThrowawayUser::becomeInChild() const
{
    // Groups and gid must change before the uid: once the process has given up root, setgroups and
    // setgid would fail. Exit status 125 tells the parent the switch failed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(m_uid) != 0)
        ::_exit(125);
}

pid_t ThrowawayUser::start(const std::function<int()>& fn, unsigned timeoutSeconds) const
{
    return forkChild([this] { becomeInChild(); }, fn, timeoutSeconds);
}

int ThrowawayUser::run(const std::function<int()>& fn, unsigned timeoutSeconds) const
{
    return WaitForChild(start(fn, timeoutSeconds));
}

StrangerSocket::StrangerSocket(const ThrowawayUser& user, const std::string& path)
{
    int ready[2] = {-1, -1};
    int go[2] = {-1, -1};
    // When a pipe cannot be made, m_pid stays -1, so listening() and received() both return false.
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0)
        return;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path that is longer than sun_path, and always ends it with a zero byte.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    // The reference captures work because the forked child has its own copy of this stack frame.
    m_pid = user.start([&] {
        ::close(ready[0]);
        ::close(go[1]);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // chmod 0777 lets any user connect. The non-blocking socket makes accept() fail once the
        // queue is empty, which ends the loop with 0.
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            ::chmod(address.sun_path, 0777) != 0 || ::listen(fd, 64) != 0)
            return 2;
        if (::write(ready[1], "r", 1) != 1)
            return 3;
        char c = 0;
        if (::read(go[0], &c, 1) < 0)
            return 4;
        // Whatever connected meanwhile still waits in the queue, with what
        // it sent, even when the sender has closed its end since.
        for (;;) {
            const int connection = ::accept(fd, nullptr, nullptr);
            if (connection < 0)
                return 0;
            char c2 = 0;
            // MSG_DONTWAIT keeps a connection that sent nothing from blocking the scan; the first
            // byte from any connection makes the result 1.
            if (::recv(connection, &c2, 1, MSG_DONTWAIT) == 1)
                return 1;
        }
    });
    ::close(ready[1]);
    ::close(go[0]);
    m_ready = ready[0];
    m_go = go[1];
}

StrangerSocket::~StrangerSocket()
{
    // Makes sure the child has ended and been reaped even when the test never asked for its
    // result.
    received();
    ::close(m_ready);
}

bool StrangerSocket::listening()
{
    pollfd p{m_ready, POLLIN, 0};
    // If the child fails before it writes, its exit closes the pipe; poll then returns 1, read()
    // returns 0, and the result is false.
    if (m_pid < 0 || ::poll(&p, 1, 30000) != 1)
        return false;
    char c = 0;
    return ::read(m_ready, &c, 1) == 1;
}

bool StrangerSocket::received()
{
    // -2 means the child has not been asked yet; later calls return the stored result.
    if (m_result == -2 && m_pid >= 0) {
        // A byte rather than the end of the pipe: other children may hold
        // its writing end too.
        if (::write(m_go, "g", 1) != 1)
            ::kill(m_pid, SIGKILL);
        ::close(m_go);
        m_go = -1;
        m_result = WaitForChild(m_pid);
    }
    return m_result == 1;
}

pid_t StartChild(const std::function<int()>& fn, unsigned timeoutSeconds)
{
    return forkChild({}, fn, timeoutSeconds);
}

int WaitForChild(pid_t pid, int timeoutMs)
{
    if (pid < 0)
        return -1;
    int status = 0;
    // Polls with WNOHANG while qWaitFor keeps Qt events running.
    const bool ended = QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace telvox::test
