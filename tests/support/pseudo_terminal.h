// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <termios.h>

namespace telvox::test {

// A real pseudo-terminal for serial port tests: the program opens the slave
// by its path as if it were a modem's port, the test reads what arrived on the
// master. The test keeps a slave descriptor of its own open, so the master
// stays readable after the program has closed the port, and so the test can
// set and read back the slave's line settings.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isValid() const { return m_master >= 0 && m_slave >= 0; }
    QString slavePath() const { return m_slavePath; }
    // The master, for a test that answers as the modem would.
    int masterFd() const { return m_master; }

    // Reads from the master until at least `atLeast` bytes arrived or the
    // timeout passed, then whatever else is already there.
    QByteArray read(int atLeast, int timeoutMs = 3000);
    // Everything that arrives until nothing more comes for `quietMs` (at most
    // `timeoutMs` in all).
    QByteArray readAll(int quietMs = 150, int timeoutMs = 3000);

    // Sends bytes to the port, as the modem would; false when not all went.
    bool write(const QByteArray& data);
    // Closes the master: every later write on the slave fails.
    void closeMaster();

    // The slave's line settings, through the test's own descriptor.
    termios slaveTermios() const;
    bool setSlaveTermios(const termios& settings);
    // Sets speed (e.g. B2400) and hardware flow control on the slave.
    bool setSlaveSpeedAndFlow(speed_t speed, bool rtsCts);
    // Suspends the slave's output (as a modem's XOFF does: nothing written to
    // the port gets through) or resumes it.
    bool setSlaveOutputSuspended(bool suspended);
    // Marks the slave exclusive (TIOCEXCL), as another program holding it would.
    bool setSlaveExclusive(bool exclusive);

    // Points "COM<comIndex + 1>" at this slave in the settings file of the
    // current XDG_CONFIG_HOME.
    void mapAsCom(int comIndex) const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

// Writes [Dispositivi] COM<comIndex + 1>=device into the settings file of the
// current XDG_CONFIG_HOME ($XDG_CONFIG_HOME/Vardolin/Telvox.conf), as the
// program started as a process reads it.
void mapComDevice(int comIndex, const QString& device);
// The same into the given settings file, its folder made when missing.
void mapComDeviceIn(const QString& settingsFile, int comIndex, const QString& device);

} // namespace telvox::test
