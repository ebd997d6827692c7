// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

namespace telvox::test {

// A system user made for one test and removed after it, so that a test can
// act as somebody else: root passes every permission check, an ordinary user
// does not. Making one needs root; problem() says why there is none.
class ThrowawayUser
{
public:
    ThrowawayUser();
    ~ThrowawayUser();
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;

    // Empty when the user exists.
    const std::string& problem() const { return m_problem; }
    const std::string& name() const { return m_name; }
    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }

    // Runs fn in a forked child as this user; its return value is the
    // child's exit status. SIGALRM ends the child after timeoutSeconds, so
    // a call that hangs fails the test instead of stalling it.
    pid_t start(const std::function<int()>& fn, unsigned timeoutSeconds = 30) const;
    // start() and WaitForChild() in one.
    int run(const std::function<int()>& fn, unsigned timeoutSeconds = 30) const;

    // Drops this process's group list and ids to the user's; for a child
    // that is about to exec (QProcess::setChildProcessModifier).
    void becomeInChild() const;

private:
    std::string m_name;
    std::string m_problem;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// A Unix socket that a throwaway user listens on, open to everyone and never
// answering: where a stranger waits for numbers to arrive.
class StrangerSocket
{
public:
    StrangerSocket(const ThrowawayUser& user, const std::string& path);
    ~StrangerSocket();
    StrangerSocket(const StrangerSocket&) = delete;
    StrangerSocket& operator=(const StrangerSocket&) = delete;

    // Waits until the stranger listens; false when it could not.
    bool listening();
    // Ends the stranger; true when anybody sent anything to its socket.
    bool received();

private:
    pid_t m_pid = -1;
    int m_ready = -1; // the child says "listening" here
    int m_go = -1;    // and waits here until it is asked what it got
    int m_result = -2;
};

// Runs fn in a forked child as the current user, ended by SIGALRM after
// timeoutSeconds.
pid_t StartChild(const std::function<int()>& fn, unsigned timeoutSeconds = 30);

// Waits for a child, handling Qt events meanwhile (the child may be talking
// to this process): its exit status, 128 + the signal when a signal ended
// it, -1 when it still ran after timeoutMs (it is killed then).
int WaitForChild(pid_t pid, int timeoutMs = 60000);

} // namespace telvox::test
