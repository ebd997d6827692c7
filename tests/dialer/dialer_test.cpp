// SPDX-License-Identifier: MIT
#include "dialer/dialerPlus.h"

#include "fake_tel_handler.h"
#include "fakes.h"
#include "platform/linux/posix_serial_ports.h"
#include "platform/linux/xdg_telephony.h"
#include "pseudo_terminal.h"
#include "scripted_prompter.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

namespace telvox {
namespace {

using test::ScriptedPrompter;

// The real ports, recording what the dialer opens and writes, and able to
// cut the line (close the pseudo-terminal's master) right after the open.
class RecordingPorts : public SerialPorts
{
public:
    struct Write
    {
        QByteArray data;
        QDeadlineTimer deadline;
        qint64 remainingNs; // of the deadline when the write began
        bool ok;
    };

    // Holds a reference to the real ports, which must outlive this object.
    explicit RecordingPorts(SerialPorts& real) : m_real(real) {}

    // Every open attempt is recorded, even one that fails. afterOpen runs only on success, before
    // the first write, so a test can cut the line between open and write.
    std::unique_ptr<SerialConnection> open(int comIndex, SerialOpenFailure* failure = nullptr) override
    {
        opened.push_back(comIndex);
        auto connection = m_real.open(comIndex, failure);
        if (connection && afterOpen)
            afterOpen();
        // failFirstWrites is passed by value, so each new connection fails its first writes
        // afresh.
        return connection ? std::make_unique<Connection>(std::move(connection), writes, failFirstWrites) : nullptr;
    }

    std::vector<int> opened;
    std::vector<Write> writes;
    std::function<void()> afterOpen;
    // How many writes of a connection fail at first, without reaching the port.
    int failFirstWrites = 0;

private:
    class Connection : public SerialConnection
    {
    public:
        // m_log refers to the owner's vector, so the log must outlive the connection.
        Connection(std::unique_ptr<SerialConnection> real, std::vector<Write>& log, int failFirst)
            : m_real(std::move(real)), m_log(log), m_failFirst(failFirst)
        {}
        bool write(const QByteArray& data, QDeadlineTimer deadline) override
        {
            const qint64 remainingNs = deadline.remainingTimeNSecs();
            // Post-decrement: with failFirst at 1, the first write sees 1 and fails without
            // touching the port. The second sees 0 and goes through.
            const bool ok = m_failFirst-- > 0 ? false : m_real->write(data, deadline);
            // Logged after the attempt, so writes failed on purpose appear too, with ok false.
            m_log.push_back({data, deadline, remainingNs, ok});
            return ok;
        }
        QByteArray read() override { return m_real->read(); }

    private:
        std::unique_ptr<SerialConnection> m_real;
        std::vector<Write>& m_log;
        int m_failFirst;
    };

    SerialPorts& m_real;
};

// Members are built in declaration order, and the order matters. The settings come before the
// ports that read their store, the real ports before the recorder wrapping them, and the prompter,
// ports and telephony before the dialer holding references to them.
class DialerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.isValid());
        // COM index 0, the dialer's default port, is the pseudo-terminal's slave.
        m_settings.mapCom(0, m_pty.slavePath());
        m_dialer.DialCommand = "ATDT";
        m_dialer.NumberToDial = "123";
        // Nobody answers the initialisation on the pseudo-terminal either.
        m_dialer.AnswerWait = std::chrono::milliseconds(100);
        m_dialer.HangUpWait = std::chrono::milliseconds(100);
    }

    // The status starts as "before", so a test can tell when Dial leaves it untouched.
    QString dial()
    {
        QString status = "before";
        m_dialer.Dial(status);
        return status;
    }

    // Whether the port is free again (nobody holds it any more).
    bool portIsFree(int comIndex = 0)
    {
        // A second, independent opener on the same settings. The connection it returns is dropped
        // at once, so the check itself holds nothing.
        PosixSerialPorts other(m_settings.store());
        return other.open(comIndex) != nullptr;
    }

    test::TempSettings m_settings;
    test::PseudoTerminal m_pty;
    ScriptedPrompter m_prompter;
    // Nobody answers on the pseudo-terminal: the port waits only briefly for
    // the modem's answer before it closes.
    PosixSerialPorts m_realPorts{m_settings.store(), std::chrono::seconds(3), std::chrono::milliseconds(100)};
    RecordingPorts m_ports{m_realPorts};
    // Result 0 becomes "TapiConnected" (see the telephony table below).
    test::FixedTelephony m_telephony{0};
    TDialer m_dialer{m_prompter, m_ports, m_telephony};
};

TEST_F(DialerTest, WithoutInitStringOnlyTheDialCommandGoesOutThenTheHangUpAfterPickUp)
{
    // The bytes are read while the pick-up box is open, which shows the dial command went out
    // before the user confirmed.
    QByteArray whileOpen;
    m_prompter.expectMessage(MessageKind::Information, "Alzare la cornetta e cliccare su OK").whileOpen([&] {
        whileOpen = m_pty.readAll();
    });
    EXPECT_EQ(dial(), "OK");
    EXPECT_EQ(whileOpen, "ATDT123\r\n");
    // The hang-up follows only after the user clicks OK.
    EXPECT_EQ(m_pty.readAll(), "ATH0\r\n");
    EXPECT_TRUE(portIsFree()) << "the port must be closed when Dial returns";
}

TEST_F(DialerTest, InitStringDialCommandAndHangUpInOrder)
{
    m_dialer.InitString = "ATZ";
    m_dialer.DialCommand = "ATDP";
    m_dialer.Language = dlEnglish;
    QByteArray whileOpen;
    m_prompter.expectMessage(MessageKind::Information, "Pick up phone").whileOpen([&] {
        whileOpen = m_pty.readAll();
        // portIsFree opening the port here would fail, because the dialer still holds it.
        EXPECT_FALSE(portIsFree()) << "the port stays held while the user picks up";
    });
    EXPECT_EQ(dial(), "OK");
    EXPECT_EQ(whileOpen, "ATZ\r\nATDP123\r\n");
    EXPECT_EQ(m_pty.readAll(), "ATH0\r\n");
}

TEST_F(DialerTest, TheQuestionAndThePickUpMessageSpeakTheLanguage)
{
    struct Case
    {
        TLanguage language;
        QString question;
        QString pickUp;
    };
    const Case cases[] = {
        {dlItalian, "Sto per chiamare il numero 0612. Continuo?", "Alzare la cornetta e cliccare su OK"},
        {dlEnglish, "About to dial the number 0612. Are you sure?", "Pick up phone"},
        {dlDutch, "Weet u zeker dat u nummer 0612 wilt kiezen ?", "Pak de telefoon op"},
        {dlGerman, "Wollen Sie die Nummer 0612 wählen ?",
         "Nummer gewählt - Bitte nehmen Sie den Hörer ab und klicken dann auf OK"},
    };
    // The fixture's dialer is reused, so each iteration sets the language, confirmation and number
    // again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        m_dialer.Language = c.language;
        m_dialer.Confirm = true;
        m_dialer.NumberToDial = "0612";
        // Yes to the question leads straight on to the pick-up box, and the two boxes are expected
        // in that order.
        m_prompter.expectMessage(MessageKind::Confirmation, c.question, Answer::Yes)
            .expectMessage(MessageKind::Information, c.pickUp);
        EXPECT_EQ(dial(), "OK");
        m_prompter.verify();
        // Both the dial command and the hang-up are read back each round, so the pseudo-terminal
        // is empty for the next language.
        EXPECT_EQ(m_pty.readAll(), "ATDT0612\r\nATH0\r\n");
    }
}

// A modem on the pseudo-terminal that answers the dial command a moment
// after the pick-up box opened.
TEST_F(DialerTest, AFailureAnswerClosesThePickUpBoxNamesTheCauseAndHangsUp)
{
    // Each verbal result is paired with its numeric code: 7 busy, 6 no dial tone, 8 no answer, 3
    // no carrier, 4 error. The answers also show that an echoed command before NO DIALTONE and a
    // RING before NO ANSWER do not decide the outcome.
    struct Case
    {
        const char* answer;
        const char* status;
        QString cause;
    } cases[] = {
        {"\r\nBUSY\r\n", "BUSY", "Il numero è occupato."},
        {"7\r", "BUSY", "Il numero è occupato."},
        {"ATDT123\r\r\nNO DIALTONE\r\n", "NODIALTONE",
         "Manca il segnale di linea: il telefono è collegato alla presa?"},
        {"6\r", "NODIALTONE", "Manca il segnale di linea: il telefono è collegato alla presa?"},
        {"\r\nRING\r\n\r\nNO ANSWER\r\n", "NOANSWER", "Nessuna risposta."},
        {"8\r", "NOANSWER", "Nessuna risposta."},
        {"\r\nNO CARRIER\r\n", "NOCARRIER", "La chiamata non si è potuta stabilire: il modem ha perso la linea."},
        {"3\r", "NOCARRIER", "La chiamata non si è potuta stabilire: il modem ha perso la linea."},
        {"\r\nERROR\r\n", "MODEMERROR", "Il modem ha rifiutato il comando: ATDT123"},
        {"4\r", "MODEMERROR", "Il modem ha rifiutato il comando: ATDT123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The dialer itself closes the pick-up box once a failure arrives, so the user never
        // clicks OK.
        m_prompter.expectMessageClosedByItself(MessageKind::Information, "Alzare la cornetta e cliccare su OK")
            .whileOpen([&] {
                // Nine bytes are exactly "ATDT123\r\n".
                EXPECT_EQ(m_pty.read(9), "ATDT123\r\n");
                // The answer is written 100 ms later, from the event loop that keeps running while
                // the box is open.
                QTimer::singleShot(100, [&] { m_pty.write(c.answer); });
            });
        // The error box with the cause follows, and the port is already released by then.
        m_prompter.expectMessage(MessageKind::Error, c.cause).whileOpen([&] {
            EXPECT_TRUE(portIsFree()) << "the line is given back before the user reads why";
        });
        EXPECT_EQ(dial(), c.status);
        m_prompter.verify();
        // A failed call is still hung up.
        EXPECT_EQ(m_pty.readAll(), "ATH0\r\n");
    }
}

// A NO CARRIER after CONNECT does not turn the call into a failure. The dialer waits for the
// user's OK as with a plain OK.
TEST_F(DialerTest, OkOrConnectLeavesThePickUpBoxToTheUser)
{
    for (const char* answer : {"\r\nOK\r\n", "0\r", "\r\nCONNECT 2400\r\n\r\nNO CARRIER\r\n"}) {
        SCOPED_TRACE(answer);
        m_prompter.expectMessage(MessageKind::Information, "Alzare la cornetta e cliccare su OK").whileOpen([&] {
            EXPECT_EQ(m_pty.read(9), "ATDT123\r\n");
            // Written at once while the box is open, with no delay.
            m_pty.write(answer);
        });
        EXPECT_EQ(dial(), "OK");
        m_prompter.verify();
        EXPECT_EQ(m_pty.readAll(), "ATH0\r\n");
    }
}

// A 30 s answer wait means only the modem's OK, not a timeout, can let the dial command go.
TEST_F(DialerTest, TheDialCommandWaitsForTheAnswerToTheInitialisation)
{
    m_dialer.InitString = "ATZ";
    m_dialer.AnswerWait = std::chrono::seconds(30);
    m_prompter.expectMessage(MessageKind::Information, "Alzare la cornetta e cliccare su OK");
    // The timer fires inside Dial's event loop. Five bytes are "ATZ\r\n". After them, 300 ms of
    // silence shows the dial command was held back.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(m_pty.read(5), "ATZ\r\n");
        EXPECT_EQ(m_pty.readAll(300), "") << "the dial command went out before the modem answered";
        m_pty.write("\r\nOK\r\n");
    });
    EXPECT_EQ(dial(), "OK");
    EXPECT_EQ(m_pty.readAll(), "ATDT123\r\nATH0\r\n");
}

// The modem answers the hang-up late: the port is given back only after its
// answer (nothing is echoed to it), and the windows go on meanwhile.
TEST_F(DialerTest, TheHangUpAnswerIsAwaitedWithTheEventLoopRunning)
{
    // Dial can return well before 30 s only because the late answer arrives.
    m_dialer.HangUpWait = std::chrono::seconds(30);
    int ticks = 0;
    QTimer windowWork;
    // Each tick is window work done while Dial waits. More than five ticks of 10 ms within the 300
    // ms delay prove the loop kept running.
    QObject::connect(&windowWork, &QTimer::timeout, [&] { ++ticks; });
    m_prompter.expectMessage(MessageKind::Information, "Alzare la cornetta e cliccare su OK").whileOpen([&] {
        EXPECT_EQ(m_pty.read(9), "ATDT123\r\n");
        windowWork.start(10);
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(m_pty.read(6), "ATH0\r\n");
            // The answer starts with the modem's own echo of "ATH0".
            QTimer::singleShot(300, [&] { m_pty.write("ATH0\r\r\nOK\r\n"); });
        });
    });
    EXPECT_EQ(dial(), "OK");
    EXPECT_GT(ticks, 5) << "the window thread waited for the modem";
    EXPECT_EQ(m_pty.readAll(), "") << "the modem's answer came back to it";
    EXPECT_TRUE(portIsFree());
}

// A No answer ends everything before a port is opened.
TEST_F(DialerTest, ConfirmAnsweredNoOpensNothingAndKeepsTheStatus)
{
    m_dialer.Confirm = true;
    m_prompter.expectMessage(MessageKind::Confirmation, "Sto per chiamare il numero 123. Continuo?", Answer::No);
    EXPECT_EQ(dial(), "before");
    EXPECT_TRUE(m_ports.opened.empty());
    EXPECT_EQ(m_pty.readAll(), "");
}

// dpCOM4 selects index 3, so only the device mapped there sees the bytes.
TEST_F(DialerTest, ThePortPropertyChoosesTheDevice)
{
    test::PseudoTerminal com4;
    ASSERT_TRUE(com4.isValid());
    m_settings.mapCom(3, com4.slavePath());
    m_dialer.ComPort = dpCOM4;
    m_prompter.expectMessage(MessageKind::Information, "Alzare la cornetta e cliccare su OK");
    EXPECT_EQ(dial(), "OK");
    EXPECT_EQ(m_ports.opened, std::vector<int>{3});
    EXPECT_EQ(com4.readAll(), "ATDT123\r\nATH0\r\n");
    EXPECT_EQ(m_pty.readAll(), "");
}

// COM1 and COM2 both map to a path that does not exist. The German case uses COM2 to show that the
// port name in the text follows ComPort.
TEST_F(DialerTest, APortThatCannotBeOpenedGivesTheOpenErrorInTheLanguage)
{
    const QString missing = m_settings.path() + "/no-such-modem";
    m_settings.mapCom(0, missing);
    m_settings.mapCom(1, missing);
    // The second line names the device and why it did not open.
    const QString why = "\n" + missing + ": il dispositivo non esiste: il modem è collegato?";
    struct Case
    {
        TLanguage language;
        TComPort port;
        QString text;
    };
    const Case cases[] = {
        {dlItalian, dpCOM1, "Impossibile aprire la porta si cimunicazione: COM1"},
        {dlEnglish, dpCOM1, "Unable to open COM1"},
        {dlDutch, dpCOM1, "Kan COM1 niet openen"},
        {dlGerman, dpCOM2,
         "Fehler beim Ansprechen des COM COM2 Ports. Bitte überprüfen Sie, ob das Modem richtig angeschlossen ist "
         "und ob keine weitere Kommunikationssoftware aktiv ist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_dialer.Language = c.language;
        m_dialer.ComPort = c.port;
        // The translated first line is followed by the device and reason, which are always in
        // Italian.
        m_prompter.expectMessage(MessageKind::Error, c.text + why);
        EXPECT_EQ(dial(), "COMOPENERROR");
        m_prompter.verify();
    }
}

// In the first part the port is held by this very process. The message names it through
// /proc/self/comm and getpid. The inner block closes that connection before the second part.
TEST_F(DialerTest, APortHeldElsewhereIsAnOpenError)
{
    const QString firstLine = "Impossibile aprire la porta si cimunicazione: COM1\n" + m_pty.slavePath() + ": ";
    {
        auto held = m_realPorts.open(0);
        ASSERT_TRUE(held);
        QFile comm("/proc/self/comm");
        ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
        const QString self = QString::fromUtf8(comm.readAll()).trimmed();
        m_prompter.expectMessage(MessageKind::Error,
                                 firstLine + QString("in uso da %1 (pid %2)").arg(self).arg(::getpid()));
        EXPECT_EQ(dial(), "COMOPENERROR");
        m_prompter.verify();
    }
    // An exclusive flock on a separate descriptor holds the port. Its owner is not named, so the
    // generic text is expected.
    const int other = ::open(m_pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    m_prompter.expectMessage(MessageKind::Error, firstLine + "in uso da un altro programma");
    EXPECT_EQ(dial(), "COMOPENERROR");
    ::close(other);
    // Neither refused open wrote anything.
    EXPECT_EQ(m_pty.readAll(), "");
}

// Each case uses a fresh pseudo-terminal whose master is closed right after the open, so every
// write fails.
TEST_F(DialerTest, AFailedWriteIsADialErrorWithoutHangUp)
{
    struct Case
    {
        TLanguage language;
        QString text;
    };
    const Case cases[] = {
        {dlItalian, "Impossibile chiamare il numero"},
        {dlEnglish, "Unable to dial number"},
        {dlDutch, "Kan dit nummer niet kiezen"},
        {dlGerman, "Kann die angegebene Nummer nicht erreichen !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        test::PseudoTerminal pty;
        m_settings.mapCom(0, pty.slavePath());
        // The log is cleared per case, so the size check counts only this dial's writes.
        m_ports.writes.clear();
        m_ports.afterOpen = [&pty] { pty.closeMaster(); };
        m_dialer.Language = c.language;
        m_dialer.InitString = "ATZ";
        m_prompter.expectMessage(MessageKind::Error, c.text);
        EXPECT_EQ(dial(), "DIALERROR");
        m_prompter.verify();
        // The dial command is tried even after the failed initialisation;
        // no hang-up follows.
        ASSERT_EQ(m_ports.writes.size(), 2u);
        EXPECT_EQ(m_ports.writes[0].data, "ATZ\r\n");
        EXPECT_FALSE(m_ports.writes[0].ok);
        EXPECT_EQ(m_ports.writes[1].data, "ATDT123\r\n");
        EXPECT_FALSE(m_ports.writes[1].ok);
    }
}

// failFirstWrites stays at 1 for every connection opened afterwards, so in the second part the
// dial command is the write that fails.
TEST_F(DialerTest, EitherFailedWriteAloneIsADialError)
{
    // Only the initialisation fails: the dial command still reaches the
    // modem, but the call counts as failed and is not hung up.
    m_dialer.InitString = "ATZ";
    m_ports.failFirstWrites = 1;
    m_prompter.expectMessage(MessageKind::Error, "Impossibile chiamare il numero");
    EXPECT_EQ(dial(), "DIALERROR");
    m_prompter.verify();
    EXPECT_EQ(m_pty.readAll(), "ATDT123\r\n");
    EXPECT_TRUE(portIsFree());

    // No initialisation, and the dial command fails.
    m_dialer.InitString.clear();
    m_prompter.expectMessage(MessageKind::Error, "Impossibile chiamare il numero");
    EXPECT_EQ(dial(), "DIALERROR");
    m_prompter.verify();
    EXPECT_EQ(m_pty.readAll(), "");
    EXPECT_TRUE(portIsFree());
}

// A plain file, a directory, a FIFO with a reader, a listening socket, /dev/null and /dev/zero are
// all refused with the same text. Afterwards the file and the FIFO are checked to have received no
// byte.
TEST_F(DialerTest, OnlyATerminalIsAPortAndNothingElseIsWritten)
{
    const QString folder = m_settings.path();
    const QByteArray notes = "Appunti\r\nda non perdere\r\n";
    {
        QFile file(folder + "/notes.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notes);
    }
    const QByteArray fifo = QFile::encodeName(folder + "/fifo");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Someone reads the FIFO, so that a write to it would succeed.
    const int fifoReader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifoReader, 0);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(folder + "/socket");
    // sun_path must also hold the terminating NUL. The zero-initialised address supplies it after
    // the copy.
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(socketFd, 1), 0);

    const QString devices[] = {folder + "/notes.txt", folder,      folder + "/fifo",
                               folder + "/socket",    "/dev/null", "/dev/zero"};
    m_dialer.ComPort = dpCOM2;
    m_dialer.InitString = "ATZ";
    for (const QString& device : devices) {
        SCOPED_TRACE(device.toStdString());
        m_settings.mapCom(1, device);
        m_prompter.expectMessage(MessageKind::Error, "Impossibile aprire la porta si cimunicazione: COM2\n" + device +
                                                         ": non è un terminale: non può essere la porta di un modem");
        EXPECT_EQ(dial(), "COMOPENERROR");
        m_prompter.verify();
    }
    QFile file(folder + "/notes.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), notes.toStdString());
    char byte = 0;
    // With no writer ever attached, read gives 0 (end of file) or -1. Either means no byte came
    // through.
    EXPECT_LE(::read(fifoReader, &byte, 1), 0) << "something was written into the FIFO";
    ::close(fifoReader);
    ::close(socketFd);
}

// setSlaveOutputSuspended blocks output to the slave as XOFF would, so each write can only wait
// out its deadline.
TEST_F(DialerTest, AModemThatStopsTakingBytesIsADialErrorWithinOneDeadline)
{
    // The modem has sent XOFF: not a byte of the initialisation or the dial
    // command gets through, and both writes share one deadline.
    ASSERT_TRUE(m_pty.setSlaveOutputSuspended(true));
    m_dialer.InitString = "ATZ";
    m_prompter.expectMessage(MessageKind::Error, "Impossibile chiamare il numero");
    EXPECT_EQ(dial(), "DIALERROR");
    m_prompter.verify();
    ASSERT_EQ(m_ports.writes.size(), 2u);
    EXPECT_FALSE(m_ports.writes[0].ok);
    EXPECT_FALSE(m_ports.writes[1].ok);
    // QDeadlineTimer equality compares the deadline itself, so equal values mean the second write
    // got no fresh 3 s.
    EXPECT_EQ(m_ports.writes[0].deadline, m_ports.writes[1].deadline) << "one deadline for the whole write phase";
    EXPECT_GT(m_ports.writes[0].remainingNs, 0);
    EXPECT_LE(m_ports.writes[0].remainingNs, qint64(3'000'000'000)) << "at most 3 s for the writes";
    EXPECT_TRUE(portIsFree());
    // What was stuck was thrown away, not sent once the modem takes bytes again.
    ASSERT_TRUE(m_pty.setSlaveOutputSuspended(false));
    EXPECT_EQ(m_pty.readAll(), "");
}

// The slave is set to 2400 baud with RTS/CTS flow control before the dial. After the dial its
// termios must match, field by field.
TEST_F(DialerTest, ThePortKeepsItsLineSettingsAndGetsTheBytesUntranslated)
{
    ASSERT_TRUE(m_pty.setSlaveSpeedAndFlow(B2400, true));
    const termios before = m_pty.slaveTermios();
    m_dialer.InitString = "ATZ";
    m_prompter.expectMessage(MessageKind::Information, "Alzare la cornetta e cliccare su OK");
    EXPECT_EQ(dial(), "OK");
    // A terminal left as it was would have sent "\r\r\n" for every "\r\n".
    EXPECT_EQ(m_pty.readAll(), "ATZ\r\nATDT123\r\nATH0\r\n");

    const termios after = m_pty.slaveTermios();
    EXPECT_EQ(cfgetospeed(&after), speed_t(B2400));
    EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_TRUE(after.c_cflag & CRTSCTS);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// Results 0, -2, -3 and -4 map to status words. Any other value, such as -1, 1 or -5, leaves the
// status as it was.
TEST_F(DialerTest, TelephonyResultsBecomeStatusWords)
{
    struct Case
    {
        int result;
        QString want;
    };
    const Case cases[] = {
        {0, "TapiConnected"}, {-2, "TapiNotAvailable"}, {-3, "TapiFull"}, {-4, "TapiInvalidAddress"}, {-1, "before"},
        {1, "before"},        {-5, "before"},
    };
    m_dialer.Mode = mTapi;
    m_dialer.Confirm = true; // no question in this mode: the script expects no prompt
    m_dialer.NumberToDial = "*31#0612 345";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        m_telephony.result = c.result;
        EXPECT_EQ(dial(), c.want);
    }
    // One request per case, each with the number passed on unchanged, including "*", "#" and the
    // space.
    EXPECT_EQ(m_telephony.requests.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(m_telephony.requests.front(), "*31#0612 345");
    // TAPI mode never touches a serial port.
    EXPECT_TRUE(m_ports.opened.empty());
}

// The real XdgTelephony runs against a fake desktop handler. An 81-character number is refused
// before the handler is reached.
TEST(DialerTelephonyTest, HandsTheNumberToTheDesktopTelHandler)
{
    struct Case
    {
        const char* name;
        test::FakeTelHandler::Mode mode;
        QString number;
        QString want;
        std::optional<QStringList> handlerGets;
    };
    const Case cases[] = {
        {"handler", test::FakeTelHandler::Mode::Registered, "12", "TapiConnected", QStringList{"tel:12"}},
        {"no handler", test::FakeTelHandler::Mode::NoHandler, "12", "TapiNotAvailable", std::nullopt},
        {"81 characters", test::FakeTelHandler::Mode::Registered, QString(81, '5'), "TapiInvalidAddress", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeTelHandler handler(c.mode);
        ScriptedPrompter prompter; // any prompt fails the test
        test::TempSettings settings;
        PosixSerialPorts ports(settings.store());
        XdgTelephony telephony;
        TDialer dialer(prompter, ports, telephony);
        dialer.Mode = mTapi;
        dialer.Confirm = true;
        dialer.NumberToDial = c.number;
        QString status = "before";
        dialer.Dial(status);
        EXPECT_EQ(status, c.want);
        // Up to 10 s is allowed for a call that is expected. 300 ms confirms that nothing arrives
        // when none is.
        EXPECT_EQ(handler.received(c.handlerGets ? 10000 : 300), c.handlerGets);
    }
}

} // namespace
} // namespace telvox
