// SPDX-License-Identifier: MIT
#include "platform/linux/posix_serial_ports.h"

#include "pseudo_terminal.h"
#include "temp_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace telvox {
namespace {

bool sameTermios(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b) &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

QDeadlineTimer soon()
{
    return QDeadlineTimer(300ms);
}

QString commandName(pid_t pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(qint64(pid)));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

// A real second program: `sleep`, started with the device open and flocked
// when one is given, as another serial program holding the port would be.
class SleepingProcess
{
public:
    explicit SleepingProcess(const QString& device = {})
    {
        // Everything the child needs is prepared before fork: after it, the
        // child only makes system calls.
        const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable("sleep"));
        const QByteArray path = QFile::encodeName(device);
        char name[] = "sleep";
        char seconds[] = "600";
        char* const argv[] = {name, seconds, nullptr};
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!path.isEmpty()) {
                // Without O_CLOEXEC: sleep keeps the port open, and so the flock.
                const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                    ::_exit(3);
            }
            ::execv(program.constData(), argv);
            ::_exit(4);
        }
    }
    ~SleepingProcess() { stop(); }
    SleepingProcess(const SleepingProcess&) = delete;
    SleepingProcess& operator=(const SleepingProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // Waits until the child runs sleep: from then on it holds what it took.
    bool started() const
    {
        return m_pid > 0 && QTest::qWaitFor([this] { return commandName(m_pid) == "sleep"; }, 30000);
    }

    // Ends the process and reaps it: its process id then names nobody.
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_reaped = m_pid;
        m_pid = -1;
    }
    pid_t reapedPid() const { return m_reaped; }

private:
    pid_t m_pid = -1;
    pid_t m_reaped = -1;
};

// The UUCP lock file of a process in its HDB form.
QByteArray hdbLock(qint64 pid)
{
    return QString("%1\n").arg(pid, 10).toLatin1();
}

const QString kMissing = "il dispositivo non esiste: il modem è collegato?";
const QString kNotATerminal = "non è un terminale: non può essere la porta di un modem";
const QString kDenied = "permesso negato: aggiungere l'utente al gruppo dialout";
const QString kHeldByUnknown = "in uso da un altro programma";

QString heldBy(const QString& program, qint64 pid)
{
    return QStringLiteral("in uso da %1 (pid %2)").arg(program).arg(pid);
}

class PosixSerialPortsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.isValid());
        ASSERT_TRUE(m_lockFolder.isValid());
        m_settings.mapCom(0, m_pty.slavePath());
    }

    // The pseudo-terminal's lock file in the test's lock folder.
    QString lockFile() const { return m_lockFolder.path() + "/LCK.." + m_pty.slavePath().section('/', -1); }
    QByteArray lockContent() const
    {
        QFile file(lockFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    void writeLock(const QByteArray& content) const
    {
        QFile file(lockFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Opens COM1 and says why it did not open ("opened" when it did).
    QString openFailure(PosixSerialPorts& ports)
    {
        SerialOpenFailure failure;
        if (ports.open(0, &failure))
            return "opened";
        return failure.device + ": " + failure.cause;
    }
    QString openFailure() { return openFailure(m_ports); }

    test::TempSettings m_settings;
    test::PseudoTerminal m_pty;
    QTemporaryDir m_lockFolder;
    SerialPortPlaces m_places{m_lockFolder.path(), "/proc"};
    PosixSerialPorts m_ports{m_settings.store(), 300ms, 300ms, m_places};
};

TEST_F(PosixSerialPortsTest, BytesArriveExactlyAsWritten)
{
    // A fresh terminal turns "\n" into "\r\n" on output: the modem must not
    // see "ATZ\r\r\n".
    ASSERT_TRUE(m_pty.slaveTermios().c_oflag & ONLCR);
    auto port = m_ports.open(0);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->write("ATZ\r\n", soon()));
    EXPECT_TRUE(port->write(QByteArray("\x00\x11\x13\x7f\n", 5), soon()));
    EXPECT_EQ(m_pty.read(10), QByteArray("ATZ\r\n\x00\x11\x13\x7f\n", 10));
}

TEST_F(PosixSerialPortsTest, LineSettingsAreKeptWhileHeldAndRestoredAtClose)
{
    ASSERT_TRUE(m_pty.setSlaveSpeedAndFlow(B2400, true));
    const termios before = m_pty.slaveTermios();
    ASSERT_EQ(cfgetospeed(&before), speed_t(B2400));
    ASSERT_TRUE(before.c_cflag & CRTSCTS);
    {
        auto port = m_ports.open(0);
        ASSERT_TRUE(port);
        const termios held = m_pty.slaveTermios();
        EXPECT_EQ(held.c_cflag, before.c_cflag);
        EXPECT_EQ(cfgetospeed(&held), speed_t(B2400));
        EXPECT_EQ(cfgetispeed(&held), cfgetispeed(&before));
        EXPECT_FALSE(held.c_oflag & OPOST);
        EXPECT_FALSE(held.c_lflag & (ECHO | ICANON | ISIG));
        EXPECT_FALSE(held.c_iflag & (ICRNL | INLCR | IGNCR));
        EXPECT_EQ(held.c_iflag & (IXON | IXOFF), before.c_iflag & (IXON | IXOFF));
    }
    EXPECT_TRUE(sameTermios(m_pty.slaveTermios(), before));
}

TEST_F(PosixSerialPortsTest, TheSettingsComeBackOnlyOnceTheModemHasAnsweredSoNothingIsEchoedToIt)
{
    const termios before = m_pty.slaveTermios();
    ASSERT_TRUE(before.c_lflag & ECHO);
    struct Case
    {
        QByteArray answer; // as a modem with echo on sends it
    };
    const Case cases[] = {
        {"ATH0\r\n\r\nOK\r\n"},
        {"ATH0\r\n\r\nERROR\r\n"},
        {"ATH0\r\n\r\nNO CARRIER\r\n"},
        {"ATH0\r\n\r\nBUSY\r\n"},
        {"ATH0\r\n\r\nNO DIALTONE\r\n"},
        {"ATH0\r\n\r\nNO ANSWER\r\n"},
        {"ATH0\r\n\r\nCONNECT 33600\r\n"},
        {"ATH0\r0\r"},
    };
    // Long enough that only the answer can end the wait.
    PosixSerialPorts ports{m_settings.store(), 300ms, 60s, m_places};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        auto port = ports.open(0);
        ASSERT_TRUE(port);
        ASSERT_TRUE(port->write("ATH0\r\n", soon()));
        auto closing = std::async(std::launch::async, [&port] { port.reset(); });
        EXPECT_EQ(m_pty.read(6), "ATH0\r\n");
        ASSERT_EQ(::write(m_pty.masterFd(), c.answer.constData(), size_t(c.answer.size())), c.answer.size());
        ASSERT_EQ(closing.wait_for(30s), std::future_status::ready) << "the answer did not end the wait";
        EXPECT_EQ(m_pty.readAll(), "") << "the answer came back to the modem";
        EXPECT_TRUE(sameTermios(m_pty.slaveTermios(), before));
    }
}

TEST_F(PosixSerialPortsTest, APortHeldElsewhereDoesNotOpenAndSaysWhoHoldsIt)
{
    const QString port = m_pty.slavePath();
    {
        auto first = m_ports.open(0);
        ASSERT_TRUE(first);
        EXPECT_EQ(openFailure(), port + ": " + heldBy(commandName(::getpid()), ::getpid()))
            << "a second open while the first connection lives";
    }
    // Closing gives the port back, exclusive flag included.
    EXPECT_TRUE(m_ports.open(0));

    {
        SleepingProcess other(port);
        ASSERT_TRUE(other.started());
        EXPECT_EQ(openFailure(), port + ": " + heldBy("sleep", other.pid())) << "another program's flock";
    }
    EXPECT_TRUE(m_ports.open(0));

    {
        // Only this process has the port open besides: no program to name.
        const int other = ::open(port.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(openFailure(), port + ": " + kHeldByUnknown) << "a flock held by another descriptor";
        ::close(other);
    }
    EXPECT_TRUE(m_ports.open(0));

    ASSERT_TRUE(m_pty.setSlaveExclusive(true));
    EXPECT_EQ(openFailure(), port + ": " + kHeldByUnknown) << "a terminal made exclusive by another program";
    ASSERT_TRUE(m_pty.setSlaveExclusive(false));
    EXPECT_TRUE(m_ports.open(0));
}

TEST_F(PosixSerialPortsTest, AnOpenFailureSaysWhy)
{
    const QString folder = m_settings.path();
    {
        QFile file(folder + "/notes.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        QString device;
        QString cause;
    };
    const Case cases[] = {
        {folder + "/no-such-modem", kMissing},
        {folder + "/notes.txt", kNotATerminal},
        {folder, kNotATerminal},
        {"/dev/null", kNotATerminal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        m_settings.mapCom(1, c.device);
        SerialOpenFailure failure;
        EXPECT_FALSE(m_ports.open(1, &failure));
        EXPECT_EQ(failure.device, c.device);
        EXPECT_EQ(failure.cause, c.cause);
    }
    EXPECT_FALSE(m_ports.open(-1));
    EXPECT_FALSE(m_ports.open(4));
    EXPECT_EQ(QDir(m_lockFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// Takes away the rights of root, who may open anything, for its lifetime:
// the process runs as the user nobody meanwhile.
class WithoutRootRights
{
public:
    WithoutRootRights() : m_dropped(::geteuid() == 0 && ::seteuid(65534) == 0) {}
    ~WithoutRootRights()
    {
        if (m_dropped) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    WithoutRootRights(const WithoutRootRights&) = delete;
    WithoutRootRights& operator=(const WithoutRootRights&) = delete;

private:
    bool m_dropped;
};

TEST_F(PosixSerialPortsTest, APortTheUserMayNotOpenNamesTheGroupDialout)
{
    const QByteArray port = QFile::encodeName(m_pty.slavePath());
    struct stat before
    {};
    ASSERT_EQ(::stat(port.constData(), &before), 0);
    ASSERT_EQ(::chmod(port.constData(), 0), 0);
    SerialOpenFailure failure;
    {
        const WithoutRootRights nobody;
        ASSERT_NE(::geteuid(), 0u);
        EXPECT_FALSE(m_ports.openDevice(m_pty.slavePath(), &failure));
    }
    ASSERT_EQ(::chmod(port.constData(), before.st_mode & 07777), 0);
    EXPECT_EQ(failure.device, m_pty.slavePath());
    EXPECT_EQ(failure.cause, kDenied);
    EXPECT_TRUE(m_ports.open(0));
}

TEST_F(PosixSerialPortsTest, TheLockFileHoldsOurProcessIdWhileThePortIsHeld)
{
    // Reached through a link, as /dev/serial/by-id/ names are: the lock is
    // named after the device itself all the same.
    const QString link = m_settings.path() + "/usb-Modem-if00";
    ASSERT_TRUE(QFile::link(m_pty.slavePath(), link));
    for (const QString& device : {m_pty.slavePath(), link}) {
        SCOPED_TRACE(device.toStdString());
        m_settings.mapCom(0, device);
        {
            auto port = m_ports.open(0);
            ASSERT_TRUE(port);
            EXPECT_EQ(lockContent(), hdbLock(::getpid()));
            EXPECT_EQ(QFileInfo(lockFile()).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                        QFileDevice::ReadGroup |
                                                                        QFileDevice::ReadOther);
        }
        EXPECT_FALSE(QFile::exists(lockFile())) << "left behind at close";
        // Nothing else is left in the lock folder either.
        EXPECT_EQ(QDir(m_lockFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
}

TEST_F(PosixSerialPortsTest, AStaleLockFileIsRemovedAndTheLiveOneOfAnotherProgramKeepsThePort)
{
    SleepingProcess gone;
    ASSERT_TRUE(gone.started());
    gone.stop();
    struct Case
    {
        const char* name;
        QByteArray lock;
    };
    const Case stale[] = {
        {"its process is gone", hdbLock(gone.reapedPid())},
        {"empty", ""},
        {"no process id in it", "minicom\n"},
    };
    for (const Case& c : stale) {
        SCOPED_TRACE(c.name);
        writeLock(c.lock);
        {
            auto port = m_ports.open(0);
            ASSERT_TRUE(port);
            EXPECT_EQ(lockContent(), hdbLock(::getpid()));
        }
        EXPECT_FALSE(QFile::exists(lockFile()));
    }

    SleepingProcess holder;
    ASSERT_TRUE(holder.started());
    writeLock(hdbLock(holder.pid()));
    EXPECT_EQ(openFailure(), m_pty.slavePath() + ": " + heldBy("sleep", holder.pid()));
    EXPECT_EQ(lockContent(), hdbLock(holder.pid())) << "another program's lock was touched";
    // Nothing but the lock keeps the port: once it is gone, the port opens.
    holder.stop();
    EXPECT_EQ(openFailure(), "opened");
}

TEST_F(PosixSerialPortsTest, WithoutAUsableLockFolderThePortIsTakenAllTheSame)
{
    PosixSerialPorts ports{m_settings.store(), 300ms, 300ms, {m_settings.path() + "/no-lock-folder", "/proc"}};
    auto port = ports.open(0);
    EXPECT_TRUE(port);
    EXPECT_FALSE(QFileInfo::exists(m_settings.path() + "/no-lock-folder"));
    // The flock still keeps the port.
    EXPECT_EQ(openFailure(ports), m_pty.slavePath() + ": " + kHeldByUnknown);
}

TEST_F(PosixSerialPortsTest, AWriteFailsWhenTheOtherEndIsGone)
{
    auto port = m_ports.open(0);
    ASSERT_TRUE(port);
    m_pty.closeMaster();
    EXPECT_FALSE(port->write("ATDT123\r\n", soon()));
}

TEST_F(PosixSerialPortsTest, AWriteThatCannotFinishFailsInBoundedTimeAndCloseDoesNotHang)
{
    // Nobody reads the master: the terminal's buffers fill up and the write
    // must give up after its timeout instead of blocking for ever.
    auto port = m_ports.open(0);
    ASSERT_TRUE(port);
    EXPECT_FALSE(port->write(QByteArray(4 * 1024 * 1024, 'A'), soon()));
    port.reset();
    EXPECT_TRUE(m_ports.open(0));
}

} // namespace
} // namespace telvox
