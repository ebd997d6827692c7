// SPDX-License-Identifier: MIT
#pragma once

#include "temp_env.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace telvox::test {

// A desktop secret store of the test's own: a D-Bus session bus and a
// gnome-keyring-daemon on it with an unlocked login keyring, HOME and the
// XDG folders in a temporary folder. This process uses that bus from
// start() on. Both daemons are stopped by pid when the object goes.
class PrivateKeyring
{
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Starts the bus and the keyring and waits until the keyring serves
    // secrets; failures are reported to the running test.
    bool start();

    // A session bus with no secret store on it, for the desktop without one.
    bool startBusOnly();

    // What another program (secret-tool) finds in the store under these
    // attribute names and values, empty when nothing.
    QString lookUp(const QStringList& attributes) const;

private:
    bool startBus();
    QProcessEnvironment environment() const;

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
    QString m_busAddress;
    QProcess m_bus;
    QProcess m_keyring;
};

} // namespace telvox::test
