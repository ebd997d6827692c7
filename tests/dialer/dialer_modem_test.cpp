// SPDX-License-Identifier: MIT
// A direct call through the real serial port code to a real AT command
// interpreter: Debian's software modem iaxmodem.
#include "dialer/dialerPlus.h"

#include "fakes.h"
#include "platform/linux/posix_serial_ports.h"
#include "pseudo_terminal.h"
#include "scripted_prompter.h"
#include "software_modem.h"
#include "temp_settings.h"

#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace telvox {
namespace {

TEST(DialerWithSoftwareModem, TheModemReadsOnlyTheThreeCommands)
{
    if (const QString reason = test::SoftwareModem::whyUnavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    test::TempSettings settings;
    test::SoftwareModem modem;
    ASSERT_TRUE(modem.isRunning());
    settings.mapCom(0, modem.devicePath());

    test::ScriptedPrompter prompter;
    PosixSerialPorts ports(settings.store());
    test::FixedTelephony telephony; // no handler
    TDialer dialer(prompter, ports, telephony);
    dialer.InitString = "ATZ";
    dialer.DialCommand = "ATDT";
    dialer.NumberToDial = "0612345";
    prompter.expectMessage(MessageKind::Information, "Alzare la cornetta e cliccare su OK").whileOpen([&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return modem.actions().contains("Dialing '0612345'"); }, 10000))
            << "the modem did: " << modem.actions().join(" / ").toStdString();
    });
    QString status;
    dialer.Dial(status);
    EXPECT_EQ(status, "OK");
    prompter.verify();

    // The reset and the hang-up each hang up. Whatever the modem's answer
    // made it do once it came back to it would follow within moments (a
    // terminal that echoes again hands the answer straight back); give it a
    // generous second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modem.actions().count("Hanging Up") >= 2; }, 10000))
        << "the modem did: " << modem.actions().join(" / ").toStdString();
    QTest::qWait(1000);
    modem.stop();
    const QStringList actions = modem.actions();
    EXPECT_EQ(actions, QStringList({"Hanging Up", "Dialing '0612345'", "Hanging Up"}))
        << "the modem did " << actions.size() << " things: " << actions.mid(0, 12).join(" / ").toStdString();

    // Where strace may read the modem's memory: not a byte more than the
    // three commands (no answer of its own read back as an empty line or a
    // command it rejects).
    if (!modem.bytesVisible()) {
        std::cout << "strace may not read iaxmodem's memory here (no CAP_SYS_PTRACE): only its actions are checked\n";
        return;
    }
    const QByteArray read = modem.bytesRead();
    EXPECT_TRUE(read == "ATZ\r\nATDT0612345\r\nATH0\r\n")
        << "the modem read " << read.size() << " bytes, beginning with "
        << QByteArray(read.left(120)).replace("\r", "\\r").replace("\n", "\\n").toStdString();
}

} // namespace
} // namespace telvox
