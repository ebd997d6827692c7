// SPDX-License-Identifier: MIT
#include "software_modem.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telvox::test {

namespace {

const QStringList kSearchPath{"/usr/sbin", "/usr/bin", "/sbin", "/bin"};

QString findTool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    return path.isEmpty() ? QStandardPaths::findExecutable(name, kSearchPath) : path;
}

// A UDP socket bound to a free port of the loopback interface.
int boundUdpSocket(quint16& port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Waits until `process` has written `text` on its standard error.
bool waitForError(QProcess& process, const QByteArray& text, QByteArray& seen, int timeoutMs)
{
    process.setReadChannel(QProcess::StandardError);
    QDeadlineTimer deadline(timeoutMs);
    while (!seen.contains(text)) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        seen += process.readAllStandardError();
    }
    return true;
}

void endByPid(QProcess& process, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << process.program().toStdString() << " did not end on SIGTERM";
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(timeoutMs);
    }
}

} // namespace

QString SoftwareModem::whyUnavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("iaxmodem runs only as root (it reads its configuration from /etc/iaxmodem and "
                              "takes a pseudo-terminal for itself); this test is not running as root");
    return {};
}

SoftwareModem::SoftwareModem()
{
    const QString modem = findTool("iaxmodem");
    const QString strace = findTool("strace");
    if (modem.isEmpty() || strace.isEmpty()) {
        ADD_FAILURE() << "iaxmodem and strace are needed (scripts/install-deps.sh test installs them)";
        return;
    }
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    quint16 modemPort = 0;
    quint16 serverPort = 0;
    const int modemSocket = boundUdpSocket(modemPort);
    m_serverSocket = boundUdpSocket(serverPort);
    if (modemSocket >= 0)
        ::close(modemSocket); // the modem binds this one itself
    if (modemSocket < 0 || m_serverSocket < 0) {
        ADD_FAILURE() << "no free UDP port";
        return;
    }

    const QString config = QDir(m_dir.path()).filePath("modem.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << config.toStdString();
        return;
    }
    file.write(QStringLiteral("device %1\nowner root:root\nmode 666\nport %2\nrefresh 0\n"
                              "server 127.0.0.1:%3\npeername x\nsecret x\ncidname Telvox\ncidnumber 0\n"
                              "codec slinear\n")
                   .arg(devicePath())
                   .arg(modemPort)
                   .arg(serverPort)
                   .toUtf8());
    file.close();

    // iaxmodem takes its configuration by a name below /etc/iaxmodem only.
    m_modem.setWorkingDirectory(m_dir.path());
    m_modem.start(modem, {QStringLiteral("../..") + QFileInfo(config).absoluteFilePath()});
    QByteArray modemSays;
    // It says so just before it makes the link to its port.
    if (!waitForError(m_modem, "Modem started", modemSays, 10000) ||
        !QTest::qWaitFor([this] { return QFileInfo::exists(devicePath()); }, 10000)) {
        ADD_FAILURE() << "iaxmodem did not start: " << modemSays.toStdString();
        return;
    }

    // Only the modem's own end of the pseudo-terminal (its /dev/ptmx
    // descriptor) is recorded; every byte as \xHH.
    m_watcher.start(strace, {"-f", "-e", "trace=read,write", "-P", "/dev/ptmx", "-xx", "-s", "65536", "-o", tracePath(),
                             "-p", QString::number(m_modem.processId())});
    QByteArray watcherSays;
    if (!waitForError(m_watcher, "attached", watcherSays, 10000)) {
        ADD_FAILURE() << "strace could not attach to iaxmodem: " << watcherSays.toStdString();
        return;
    }
    m_running = true;
}

SoftwareModem::~SoftwareModem()
{
    stop();
    if (m_serverSocket >= 0)
        ::close(m_serverSocket);
}

QString SoftwareModem::devicePath() const
{
    return QDir(m_dir.path()).filePath("ttyIAX");
}

QString SoftwareModem::tracePath() const
{
    return QDir(m_dir.path()).filePath("trace");
}

void SoftwareModem::stop()
{
    // iaxmodem needs about two seconds to end; strace ends with it.
    endByPid(m_modem, 10000);
    endByPid(m_watcher, 10000);
    m_running = false;
}

QByteArray SoftwareModem::traced(const QByteArray& call) const
{
    QFile file(tracePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "123 read(3, "\x41\x54", 4095) = 2", or the second half of a call
    // that strace had to split: "123 <... read resumed>"\x41\x54", 4095) = 2".
    static const QRegularExpression line(
        QStringLiteral(R"re((\w+)(?:\(\d+, |\s+resumed>\s*)"((?:\\x[0-9a-f]{2})*)")re"));
    QByteArray bytes;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString text = QString::fromLatin1(raw);
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        if (m.captured(1).toLatin1() != call)
            continue;
        const QString hex = m.captured(2).remove(QStringLiteral("\\x"));
        bytes += QByteArray::fromHex(hex.toLatin1());
    }
    return bytes;
}

} // namespace telvox::test
