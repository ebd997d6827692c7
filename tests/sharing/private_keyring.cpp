// SPDX-License-Identifier: MIT
#include "private_keyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace telvox::test {
namespace {

// Bounds each step: each daemon starting, the bus printing its address, the keyring registering on
// the bus, and secret-tool finishing.
constexpr int kStartDeadlineMs = 30000;

// Sends SIGTERM and waits 10 s. After that it sends SIGKILL and waits again for the default
// QProcess wait of 30 s.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

PrivateKeyring::PrivateKeyring()
{
    const QDir dir(m_dir.path());
    for (const char* sub : {"home", "data", "config", "cache", "run"})
        dir.mkpath(QString::fromLatin1(sub));
    // Owner-only access, which is what the XDG Base Directory specification requires of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_RUNTIME_DIR", "run"}};
    // Each ScopedEnv is kept in m_env, so HOME and the XDG variables stay set for as long as this
    // object lives.
    for (const auto& [name, sub] : folders)
        m_env.push_back(std::make_unique<ScopedEnv>(name, dir.filePath(QString::fromLatin1(sub)).toLocal8Bit()));
}

PrivateKeyring::~PrivateKeyring()
{
    // The keyring is stopped before the bus it is connected to.
    Stop(m_keyring);
    Stop(m_bus);
}

QProcessEnvironment PrivateKeyring::environment() const
{
    // ScopedEnv has put the folders into this process's environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Naming the bus address explicitly ties every child to the private bus by its address.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    return env;
}

bool PrivateKeyring::startBus()
{
    // A session bus that starts no services by itself: the keyring is the
    // one started here, or none at all.
    const QDir dir(m_dir.path());
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write the bus configuration";
        return false;
    }
    // The bus listens on a socket inside the temporary folder and lets any name be owned and any
    // message sent. The configuration lists no service folder, so nothing is started on demand.
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                     .arg(dir.filePath(QStringLiteral("bus")))
                     .toUtf8());
    config.close();
    // --nofork keeps dbus-daemon as this process's child, so Stop() can end it. --print-address
    // writes the bus address as one line on its stdout.
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_bus.waitForStarted(kStartDeadlineMs)) {
        ADD_FAILURE() << "dbus-daemon did not start";
        return false;
    }
    // Waits for a whole line, so the address is never read half-written.
    if (!QTest::qWaitFor([&] { return m_bus.canReadLine(); }, kStartDeadlineMs)) {
        ADD_FAILURE() << "dbus-daemon printed no address";
        return false;
    }
    // trimmed() removes the trailing newline. The result is the address every later connection
    // uses.
    m_busAddress = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
    // From here on, this process, including KeychainSecretStore, talks to the private bus.
    m_env.push_back(std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toLocal8Bit()));
    return true;
}

bool PrivateKeyring::startBusOnly()
{
    return startBus();
}

bool PrivateKeyring::start()
{
    if (!startBus())
        return false;
    // The keyring gets the temporary HOME and XDG folders and the private bus, so its keyring
    // files stay inside the test's folder.
    m_keyring.setProcessEnvironment(environment());
    // --components=secrets runs only the Secret Service. --foreground keeps the daemon as a child
    // that Stop() can end.
    m_keyring.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"), QStringLiteral("--foreground")});
    if (!m_keyring.waitForStarted(kStartDeadlineMs)) {
        ADD_FAILURE() << "gnome-keyring-daemon did not start";
        return false;
    }
    // The password of the new login keyring, on standard input.
    m_keyring.write("keyring password");
    m_keyring.closeWriteChannel();

    // Ready once it owns the Secret Service name on the bus.
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, QStringLiteral("telvox-test-keyring"));
    const bool ready = QTest::qWaitFor(
        [&] {
            // Checking isConnected() first means the bus interface is only queried on a working
            // connection.
            return bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
        },
        kStartDeadlineMs);
    // The connection is dropped whether or not the keyring became ready.
    QDBusConnection::disconnectFromBus(QStringLiteral("telvox-test-keyring"));
    if (!ready)
        ADD_FAILURE() << "the keyring never served secrets: " << m_keyring.readAllStandardError().toStdString();
    return ready;
}

QString PrivateKeyring::lookUp(const QStringList& attributes) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    // secret-tool lookup takes attributes as alternating names and values and prints the secret it
    // finds.
    tool.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes);
    if (!tool.waitForFinished(kStartDeadlineMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    // The raw standard output; it is empty when secret-tool finds nothing or fails.
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace telvox::test
