// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace telvox::test {

// Debian's software modem iaxmodem on a pseudo-terminal of its own, as a real
// AT command peer: it answers every command (echo on, "OK", ...) and, with no
// telephony server behind it, places no call. strace watches its side of the
// pseudo-terminal, so a test can see every byte the modem really read and
// wrote. iaxmodem only runs as root: see whyUnavailable().
class SoftwareModem
{
public:
    // Starts the modem and the watcher; failures are reported to the running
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

    // Everything the modem has read from / written to its port so far.
    QByteArray bytesRead() const { return traced("read"); }
    QByteArray bytesWritten() const { return traced("write"); }

    // Ends the modem (SIGTERM, then waits) and its watcher; afterwards the
    // byte records are complete.
    void stop();

private:
    QByteArray traced(const QByteArray& call) const;
    QString tracePath() const;

    QTemporaryDir m_dir;
    QProcess m_modem;
    QProcess m_watcher;
    int m_serverSocket = -1; // keeps the modem's (silent) server port taken
    bool m_running = false;
};

} // namespace telvox::test
