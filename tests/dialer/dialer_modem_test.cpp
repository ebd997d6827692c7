// SPDX-License-Identifier: MIT
// A direct call through the real serial port code to a real AT command
// interpreter: Debian's software modem iaxmodem.
#include "dialerPlus.h"

#include "posix_serial_ports.h"
#include "pseudo_terminal.h"
#include "scripted_prompter.h"
#include "software_modem.h"
#include "telephony.h"
#include "temp_env.h"

#include <QTest>

#include <gtest/gtest.h>

namespace telvox {
namespace {

class NoTelephony : public Telephony
{
public:
    int requestMakeCall(const QString&) override { return -2; }
};

TEST(DialerWithSoftwareModem, TheModemReadsOnlyTheThreeCommands)
{
    if (const QString reason = test::SoftwareModem::whyUnavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    test::TempXdg xdg;
    test::SoftwareModem modem;
    ASSERT_TRUE(modem.isRunning());
    test::mapComDevice(0, modem.devicePath());

    test::ScriptedPrompter prompter;
    PosixSerialPorts ports;
    NoTelephony telephony;
    TDialer dialer(prompter, ports, telephony);
    dialer.InitString = "ATZ";
    dialer.DialCommand = "ATDT";
    dialer.NumberToDial = "0612345";
    prompter.expectMessage(MessageKind::Information, "Alzare la cornetta e cliccare su OK").whileOpen([&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return modem.bytesRead().contains("ATDT0612345\r\n"); }, 10000))
            << "the modem read: " << modem.bytesRead().toStdString();
    });
    QString status;
    dialer.Dial(status);
    EXPECT_EQ(status, "OK");
    prompter.verify();

    // The modem echoes the hang-up and answers it. Whatever came back to it
    // after that would show up within moments (a terminal that echoes again
    // hands the answer straight back); give it a generous second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modem.bytesWritten().contains("ATH0\r\n\r\nOK\r\n"); }, 10000))
        << "the modem wrote: " << modem.bytesWritten().left(120).toStdString();
    QTest::qWait(1000);
    modem.stop();
    // A modem that reads its own answers back goes on for ever: show the start.
    const QByteArray read = modem.bytesRead();
    EXPECT_TRUE(read == "ATZ\r\nATDT0612345\r\nATH0\r\n")
        << "the modem read " << read.size() << " bytes, beginning with "
        << QByteArray(read.left(120)).replace("\r", "\\r").replace("\n", "\\n").toStdString();
}

} // namespace
} // namespace telvox
