// SPDX-License-Identifier: MIT
#include "software_modem.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// The process whose parent is `parent` (the program strace runs), or -1.
pid_t childOf(pid_t parent)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            return pid;
    }
    return -1;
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
    const QString stdbuf = findTool("stdbuf");
    if (modem.isEmpty() || strace.isEmpty() || stdbuf.isEmpty()) {
        ADD_FAILURE() << "iaxmodem, strace and stdbuf are needed (scripts/install-deps.sh test installs them)";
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

    // iaxmodem runs under strace from its start: a tracer that started its
    // tracee needs no extra rights to follow it, also once it has given up
    // root. Every byte shows as \xHH; the modem's own end of the
    // pseudo-terminal is the descriptor it got from opening /dev/ptmx.
    // iaxmodem takes its configuration by a name below /etc/iaxmodem only.
    // Its log goes to standard output, line by line only through stdbuf.
    m_tracer.setWorkingDirectory(m_dir.path());
    m_tracer.setStandardOutputFile(logPath());
    m_tracer.start(strace, {"-f", "-e", "trace=open,openat,read,write", "-xx", "-s", "65536", "-o", tracePath(), "--",
                            stdbuf, "-oL", modem, QStringLiteral("../..") + QFileInfo(config).absoluteFilePath()});
    QByteArray modemSays;
    // It says so just before it makes the link to its port.
    if (!waitForError(m_tracer, "Modem started", modemSays, 10000) ||
        !QTest::qWaitFor([this] { return QFileInfo::exists(devicePath()); }, 10000)) {
        ADD_FAILURE() << "iaxmodem did not start under strace: " << modemSays.toStdString();
        return;
    }
    m_modemPid = childOf(pid_t(m_tracer.processId()));
    if (m_modemPid <= 0) {
        ADD_FAILURE() << "iaxmodem's process was not found";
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

QString SoftwareModem::logPath() const
{
    return QDir(m_dir.path()).filePath("modem.log");
}

QStringList SoftwareModem::actions() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "[2026-01-01 10:00:00] Hanging Up"; the settings read at start and the
    // pty set-up are not actions.
    static const QRegularExpression stamped(QStringLiteral(R"re(^\[[^\]]*\] (.*)$)re"));
    static const QRegularExpression setUp(QStringLiteral(R"re(^(Setting |Opened pty|Created .* symbolic link))re"));
    QStringList lines;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QRegularExpressionMatch m = stamped.match(QString::fromUtf8(raw));
        if (m.hasMatch() && !setUp.match(m.captured(1)).hasMatch())
            lines.append(m.captured(1));
    }
    return lines;
}

bool SoftwareModem::bytesVisible() const
{
    QFile file(tracePath());
    // Data strace could not read shows as an address: read(3, 0x7ffc..., 4095).
    static const QRegularExpression hidden(QStringLiteral(R"re(\b(read|write)\(\d+, 0x[0-9a-f]+, \d+\)\s+= [1-9])re"));
    return file.open(QIODevice::ReadOnly) && !hidden.match(QString::fromLatin1(file.readAll())).hasMatch();
}

QString SoftwareModem::tracePath() const
{
    return QDir(m_dir.path()).filePath("trace");
}

void SoftwareModem::stop()
{
    // iaxmodem needs about two seconds to end on SIGTERM; strace, which
    // ignores that signal while it runs a program, ends with it.
    if (m_tracer.state() != QProcess::NotRunning) {
        if (m_modemPid > 0)
            ::kill(m_modemPid, SIGTERM);
        if (!m_tracer.waitForFinished(10000)) {
            ADD_FAILURE() << "iaxmodem did not end on SIGTERM";
            if (m_modemPid > 0)
                ::kill(m_modemPid, SIGKILL);
            ::kill(pid_t(m_tracer.processId()), SIGKILL);
            m_tracer.waitForFinished(10000);
        }
    }
    m_modemPid = -1;
    m_running = false;
}

QByteArray SoftwareModem::traced(const QByteArray& call) const
{
    QFile file(tracePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Lines such as
    //   123 openat(AT_FDCWD, "\x2f\x64...", O_RDWR|O_NOCTTY) = 3
    //   123 read(3, "\x41\x54", 4095) = 2
    // or a call that strace had to split in two:
    //   123 read(3,  <unfinished ...>
    //   123 <... read resumed>"\x41\x54", 4095) = 2
    static const QRegularExpression pidAndRest(QStringLiteral(R"re(^(\d+)\s+(.*)$)re"));
    static const QRegularExpression resumed(QStringLiteral(R"re(^<\.\.\. \w+ resumed>\s*(.*)$)re"));
    static const QRegularExpression callLine(
        QStringLiteral(R"re(^(\w+)\(([^,]+), "((?:\\x[0-9a-f]{2})*)".*\)\s+=\s+(-?\d+))re"));
    QHash<QString, QString> unfinished; // by pid
    QString ptmx;                       // the modem's descriptor of its pty
    QByteArray bytes;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QRegularExpressionMatch line = pidAndRest.match(QString::fromLatin1(raw));
        if (!line.hasMatch())
            continue;
        const QString pid = line.captured(1);
        QString text = line.captured(2);
        if (text.endsWith(QStringLiteral("<unfinished ...>"))) {
            unfinished[pid] = text.chopped(int(qstrlen("<unfinished ...>")));
            continue;
        }
        if (const QRegularExpressionMatch r = resumed.match(text); r.hasMatch())
            text = unfinished.take(pid) + r.captured(1);
        const QRegularExpressionMatch c = callLine.match(text);
        if (!c.hasMatch())
            continue;
        const QByteArray data = QByteArray::fromHex(c.captured(3).remove(QStringLiteral("\\x")).toLatin1());
        if (c.captured(1).startsWith(QStringLiteral("open")) && data == "/dev/ptmx")
            ptmx = c.captured(4);
        else if (c.captured(1).toLatin1() == call && !ptmx.isEmpty() && c.captured(2) == ptmx)
            bytes += data;
    }
    return bytes;
}

} // namespace telvox::test
