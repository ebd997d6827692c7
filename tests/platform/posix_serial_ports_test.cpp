// SPDX-License-Identifier: MIT
#include "posix_serial_ports.h"

#include "pseudo_terminal.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace telvox {
namespace {

// Two settings count as equal only when all four flag words, both speeds read through cfgetispeed
// and cfgetospeed, and every control character match.
bool sameTermios(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b) &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Each call starts a new 300 ms deadline, so every write gets its own budget.
QDeadlineTimer soon()
{
    return QDeadlineTimer(300ms);
}

// m_ports is built before SetUp maps COM1, and the missing-device test maps COM2 later still.
// Opens therefore depend on the device path being taken from the store when open is called.
class PosixSerialPortsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.isValid());
        m_settings.mapCom(0, m_pty.slavePath());
    }

    test::TempSettings m_settings;
    test::PseudoTerminal m_pty;
    PosixSerialPorts m_ports{m_settings.store(), 300ms, 300ms};
};

TEST_F(PosixSerialPortsTest, BytesArriveExactlyAsWritten)
{
    // A fresh terminal turns "\n" into "\r\n" on output: the modem must not
    // see "ATZ\r\r\n".
    ASSERT_TRUE(m_pty.slaveTermios().c_oflag & ONLCR);
    auto port = m_ports.open(0);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->write("ATZ\r\n", soon()));
    // XON (0x11), XOFF (0x13), DEL and a bare newline must pass through unchanged, so software
    // flow control and output processing must not act on written bytes.
    EXPECT_TRUE(port->write(QByteArray("\x00\x11\x13\x7f\n", 5), soon()));
    // Ten bytes are read from the master: five from each write, with no inserted carriage return.
    EXPECT_EQ(m_pty.read(10), QByteArray("ATZ\r\n\x00\x11\x13\x7f\n", 10));
}

// The slave is set to 2400 baud with hardware flow control before the open. While held, the port
// must keep the speed, CRTSCTS and software flow flags but switch to raw mode, then restore the
// exact prior settings when it is destroyed.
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
    // The port is destroyed at the end of the block above, so the restore happens on destruction.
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
    PosixSerialPorts ports{m_settings.store(), 300ms, 60s};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        auto port = ports.open(0);
        ASSERT_TRUE(port);
        ASSERT_TRUE(port->write("ATH0\r\n", soon()));
        // Destroying the port on another thread lets this thread play the modem. The close must
        // wait for the answer before restoring echo, or the answer written below would be echoed
        // back to the master.
        auto closing = std::async(std::launch::async, [&port] { port.reset(); });
        EXPECT_EQ(m_pty.read(6), "ATH0\r\n");
        ASSERT_EQ(::write(m_pty.masterFd(), c.answer.constData(), size_t(c.answer.size())), c.answer.size());
        // The 30 s bound is below the 60 s close timeout, so finishing in time shows that the
        // answer ended the wait.
        ASSERT_EQ(closing.wait_for(30s), std::future_status::ready) << "the answer did not end the wait";
        EXPECT_EQ(m_pty.readAll(), "") << "the answer came back to the modem";
        EXPECT_TRUE(sameTermios(m_pty.slaveTermios(), before));
    }
}

// A port counts as held in three ways, checked in turn: our own earlier open, a flock on another
// descriptor, and a terminal set exclusive by another program.
TEST_F(PosixSerialPortsTest, APortHeldElsewhereDoesNotOpen)
{
    {
        auto first = m_ports.open(0);
        ASSERT_TRUE(first);
        EXPECT_FALSE(m_ports.open(0)) << "a second open while the first connection lives";
    }
    // Closing gives the port back, exclusive flag included.
    EXPECT_TRUE(m_ports.open(0));

    {
        const int other = ::open(m_pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_FALSE(m_ports.open(0)) << "a flock held by another descriptor";
        ::close(other);
    }
    EXPECT_TRUE(m_ports.open(0));

    ASSERT_TRUE(m_pty.setSlaveExclusive(true));
    EXPECT_FALSE(m_ports.open(0)) << "a terminal made exclusive by another program";
    ASSERT_TRUE(m_pty.setSlaveExclusive(false));
    EXPECT_TRUE(m_ports.open(0));
}

TEST_F(PosixSerialPortsTest, MissingDevicesAndPortsDoNotOpen)
{
    m_settings.mapCom(1, m_settings.path() + "/no-such-device");
    EXPECT_FALSE(m_ports.open(1));
    EXPECT_FALSE(m_ports.open(-1));
    // Indexes -1 and 4 lie outside COM1 to COM4.
    EXPECT_FALSE(m_ports.open(4));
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
    // Four MiB is written while nothing reads the master. The deadline must end the write, and the
    // reopen after reset shows the close returned and gave the port back.
    EXPECT_FALSE(port->write(QByteArray(4 * 1024 * 1024, 'A'), soon()));
    port.reset();
    EXPECT_TRUE(m_ports.open(0));
}

} // namespace
} // namespace telvox
