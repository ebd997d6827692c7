// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace telvox::test {

// Debian's software modem iaxmodem on a pseudo-terminal of its own, as a real
// AT command peer: it answers every command (echo on, "OK", ...) and, with no
// telephony server behind it, places no call. Two records show what it did:
// its own log (one line per command that acts, such as "Hanging Up" or
// "Dialing '123'"), and strace on its side of the pseudo-terminal (every byte
// it read and wrote). iaxmodem only runs as root (see whyUnavailable()), and
// gives root up once started: strace can then show the bytes only where it
// may read another user's memory (CAP_SYS_PTRACE), see bytesVisible().
class SoftwareModem
{
public:
    // Starts the modem under strace; failures are reported to the running
    // test and leave isRunning() false.
    SoftwareModem();
    ~SoftwareModem();
    SoftwareModem(const SoftwareModem&) = delete;
    SoftwareModem& operator=(const SoftwareModem&) = delete;

    // Empty when this process can run the modem, else the reason.
    static QString whyUnavailable();

    bool isRunning() const { return m_running; }
    // The modem's port, as a program would open it (a link to the pty).
    QString devicePath() const;

    // The modem's log lines of the commands it acted on so far, without
    // their time stamps ("Hanging Up", "Dialing '123'", ...).
    QStringList actions() const;

    // Everything the modem has read from / written to its port so far, when
    // bytesVisible(): strace sees every call, but may not be allowed to read
    // the data.
    QByteArray bytesRead() const { return traced("read"); }
    QByteArray bytesWritten() const { return traced("write"); }
    bool bytesVisible() const;

    // Ends the modem (SIGTERM to its pid, then waits) and strace with it;
    // afterwards the byte records are complete.
    void stop();

private:
    QByteArray traced(const QByteArray& call) const;
    QString tracePath() const;
    QString logPath() const;

    QTemporaryDir m_dir;
    QProcess m_tracer; // strace, running iaxmodem
    pid_t m_modemPid = -1;
    int m_serverSocket = -1; // keeps the modem's (silent) server port taken
    bool m_running = false;
};

} // namespace telvox::test
