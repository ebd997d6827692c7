// SPDX-License-Identifier: MIT
// The call action end to end: the dial pad and the settings dialog over the
// real serial port (a pseudo-terminal) and the real tel: hand-off (xdg-open).
#include "forms/dial_pad/MainUnit.h"
#include "forms/dial_pad/SetupUnit.h"

#include "fake_tel_handler.h"
#include "fakes.h"
#include "find_control.h"
#include "platform/linux/posix_serial_ports.h"
#include "platform/linux/xdg_telephony.h"
#include "pseudo_terminal.h"
#include "scripted_prompter.h"
#include "temp_settings.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace telvox {
namespace {

using test::control;

// The prompter compares these texts exactly. kFailure is the start of the failure box, and the
// status word is added after it.
const QString kPickUp = QStringLiteral("Alzare la cornetta e cliccare su OK");
const QString kFailure = QStringLiteral("Chiamata non riuscita!\nIl sistema ha riportato il seguente errre:\n");

// Members are built in declaration order. The settings come first because the serial ports and the
// setup dialog read their store. The dial pad is built before the setup dialog that SetUp gives
// it.
class CallAction : public ::testing::Test
{
protected:
    test::TempSettings settings;
    test::ScriptedPrompter prompter;
    PosixSerialPorts ports{settings.store()};
    XdgTelephony telephony;
    test::RecordingLinkOpener links;
    Services services{prompter, ports, telephony, links};
    TFormMain formMain{services};
    TFormSetup formSetup{services, settings.store(), settings.store(), settings.deviceScan()};

    // This links the dial pad to this setup dialog, which is where the calls below take their
    // port, line type, mode and init string. No window is passed in the second slot.
    void SetUp() override { formMain.setWindows(&formSetup, nullptr); }

    QLineEdit* field() { return control<QLineEdit>(&formMain, "FLD_Numero"); }
    QPushButton* callButton() { return control<QPushButton>(&formMain, "BTN_Chiama"); }

    // Presses "Chiama" expecting the pick-up box; returns what the modem got
    // before it (the dial) and after it (the hang-up).
    std::pair<QByteArray, QByteArray> callWithPickUp(test::PseudoTerminal& pty)
    {
        QByteArray beforeOk;
        // whileOpen runs while the box is shown, so beforeOk catches what was written before OK,
        // meaning the init string and the dial. The readAll after the click then catches only the
        // hang-up.
        prompter.expectMessage(MessageKind::Information, kPickUp).whileOpen([&] { beforeOk = pty.readAll(); });
        callButton()->click();
        prompter.verify();
        return {beforeOk, pty.readAll()};
    }
};

TEST_F(CallAction, DirectCallsSendTheNormalisedCommands)
{
    struct Case
    {
        const char* typed;
        const char* init;
        LineType line;
        const char* field;
        // The init string is trimmed and upper-cased, and "AT" is put in front: " atz " becomes
        // "ATZ" and "z" also becomes "ATZ". A blank string sends nothing. The None line type dials
        // with ATDP, and the field ends up showing the cleaned number.
        const char* dialled;
    } cases[] = {
        {"0 12-34", "", LineType::Tone, "01234", "ATDT01234\r\n"},
        {"12", " atz ", LineType::Tone, "12", "ATZ\r\nATDT12\r\n"},
        {"12", "z", LineType::Pulse, "12", "ATZ\r\nATDP12\r\n"},
        {"12", "&f", LineType::Tone, "12", "AT&F\r\nATDT12\r\n"},
        {"12", "a/", LineType::Tone, "12", "ATA/\r\nATDT12\r\n"},
        {"+39 (06) 1,2", " \t ", LineType::Tone, "061,2", "ATDT061,2\r\n"},
        {"+44 20 7946 0000", "", LineType::Tone, "00442079460000", "ATDT00442079460000\r\n"},
        {"12", "", LineType::None, "12", "ATDP12\r\n"},
    };
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.isValid());
    // Slot 0 is COM1, so COM1 now opens the pseudo-terminal.
    settings.mapCom(0, pty.slavePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        formSetup.setValues({ModemPort::Com1, c.line, CallMode::Direct, QString::fromUtf8(c.init)});
        field()->setText(QString::fromUtf8(c.typed));
        const auto [dialled, hangUp] = callWithPickUp(pty);
        EXPECT_EQ(dialled, QByteArray(c.dialled));
        EXPECT_EQ(hangUp, QByteArray("ATH0\r\n"));
        EXPECT_EQ(field()->text(), c.field);
        EXPECT_TRUE(callButton()->isEnabled());
    }
}

TEST_F(CallAction, TheOutsideLineGoesBeforeExternalNumbersOnly)
{
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.isValid());
    settings.mapCom(0, pty.slavePath());
    // "+44..." is external, so "0," goes before it. "21" has two digits, which is within the
    // extension length, so it is dialled bare.
    DialingRules office;
    office.outsideLine = "0,";
    formSetup.setDialingRules(office);

    field()->setText("+44 20 7946 0000");
    EXPECT_EQ(callWithPickUp(pty).first, QByteArray("ATDT0,00442079460000\r\n"));
    // The field shows the number without the outside line, so calling it
    // again does not put the prefix in twice.
    EXPECT_EQ(field()->text(), "00442079460000");
    EXPECT_EQ(callWithPickUp(pty).first, QByteArray("ATDT0,00442079460000\r\n"));

    field()->setText("21");
    EXPECT_EQ(callWithPickUp(pty).first, QByteArray("ATDT21\r\n"));
}

TEST_F(CallAction, ABusyLineIsNamedInTheFailureBox)
{
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.isValid());
    settings.mapCom(0, pty.slavePath());
    // This box closes by itself once the modem answers. While it is open, the call button is
    // disabled; then BUSY is written back, which ends the wait.
    prompter.expectMessageClosedByItself(MessageKind::Information, kPickUp).whileOpen([&] {
        EXPECT_EQ(pty.read(12), "ATDT0612345\r\n");
        EXPECT_FALSE(callButton()->isEnabled());
        pty.write("\r\nBUSY\r\n");
    });
    // After BUSY come two boxes in order: a plain error saying the line is busy, then the failure
    // box naming BUSY. The hang-up is sent and the button comes back.
    prompter.expectMessage(MessageKind::Error, "Il numero è occupato.");
    prompter.expectMessage(MessageKind::Information, kFailure + "BUSY");
    field()->setText("0612345");
    callButton()->click();
    prompter.verify();
    EXPECT_EQ(pty.readAll(), "ATH0\r\n");
    EXPECT_TRUE(callButton()->isEnabled());
}

TEST_F(CallAction, ThePortTextChoosesTheDevice)
{
    test::PseudoTerminal com3;
    ASSERT_TRUE(com3.isValid());
    // COM3 is slot 2 of the device map, so only this pseudo-terminal should receive the dial.
    settings.mapCom(2, com3.slavePath());
    formSetup.setValues({ModemPort::Com3, LineType::Tone, CallMode::Direct, ""});
    field()->setText("5");
    EXPECT_EQ(callWithPickUp(com3).first, QByteArray("ATDT5\r\n"));
}

TEST_F(CallAction, NothingToDialEmptiesTheFieldSilently)
{
    test::PseudoTerminal pty;
    ASSERT_TRUE(pty.isValid());
    settings.mapCom(0, pty.slavePath());
    // "abc" has no digit. "1,2,3,4,5,6" has five pauses, which the dialing rules do not accept as
    // a number. Both empty the field, send no bytes and show no box.
    for (const char* typed : {"abc", "1,2,3,4,5,6"}) {
        SCOPED_TRACE(typed);
        field()->setText(typed);
        callButton()->click(); // any box would fail the scripted prompter
        EXPECT_EQ(field()->text(), "");
        EXPECT_TRUE(callButton()->isEnabled());
    }
    EXPECT_EQ(pty.readAll(), QByteArray());

    // With no call mode selected the field stays as it was.
    formSetup.setValues({ModemPort::Com1, LineType::Tone, CallMode::None, ""});
    field()->setText("1-2");
    callButton()->click();
    EXPECT_EQ(field()->text(), "1-2");
}

TEST_F(CallAction, AnUnopenablePortShowsBothBoxesAndEnablesTheButtonAgain)
{
    // The path lies inside the settings folder and is never created, so opening the port fails.
    // The error box names the COM port, the device path and the cause.
    const QString missing = QDir(settings.path()).filePath("no-such-modem");
    settings.mapCom(0, missing);
    prompter
        .expectMessage(MessageKind::Error, "Impossibile aprire la porta si cimunicazione: COM1\n" + missing +
                                               ": il dispositivo non esiste: il modem è collegato?")
        .whileOpen([&] { EXPECT_FALSE(callButton()->isEnabled()); });
    // A failed open is reported as the status COMOPENERROR.
    prompter.expectMessage(MessageKind::Information, kFailure + "COMOPENERROR");
    field()->setText("123");
    callButton()->click();
    prompter.verify();
    EXPECT_TRUE(callButton()->isEnabled());
}

TEST(CallActionSettings, AnEmptyPortKeepsThePreviousOneAndAnUnknownResultShowsTheDialCommand)
{
    test::ScriptedPrompter prompter;
    test::RecordingSerialPorts ports;
    // The telephony fake returns -1, a result with no status word of its own.
    test::FixedTelephony telephony(-1);
    test::RecordingLinkOpener links;
    test::TempSettings settings;
    Services services{prompter, ports, telephony, links};
    TFormMain formMain(services);
    TFormSetup formSetup(services, settings.store(), settings.store(), settings.deviceScan());
    formMain.setWindows(&formSetup, nullptr);

    // No port selected: the dialer keeps the port of the previous call.
    for (ModemPort port : {ModemPort::Com3, ModemPort::None}) {
        SCOPED_TRACE(ChoiceIndex(port));
        formSetup.setValues({port, LineType::Tone, CallMode::Direct, ""});
        formMain.numberField()->setText("5");
        prompter.expectMessage(MessageKind::Information, kPickUp);
        formMain.callButton()->click();
        prompter.verify();
    }
    // The None port used slot 2, the slot of the earlier Com3 call, so both opens were on slot 2.
    EXPECT_EQ(ports.openedPorts, (QList<int>{2, 2}));

    // A telephony result with no status word leaves the dial command in the
    // status, and that is what the failure box shows.
    for (const auto& [line, command] : {std::pair{LineType::Tone, "ATDT"}, std::pair{LineType::Pulse, "ATDP"}}) {
        SCOPED_TRACE(command);
        formSetup.setValues({ModemPort::Com1, line, CallMode::Tapi, ""});
        formMain.numberField()->setText("12");
        prompter.expectMessage(MessageKind::Information, kFailure + command);
        formMain.callButton()->click();
        prompter.verify();
    }
    EXPECT_EQ(telephony.requests, (QStringList{"12", "12"}));
}

// The dial pad in assisted-telephony mode over the real xdg-open. The handler
// comes first: it sets up the environment that xdg-open reads.
struct TapiDialPad
{
    // The constructor body runs after all members are built, so both forms exist when they are
    // linked and set to tone dialing through Tapi.
    explicit TapiDialPad(test::FakeTelHandler::Mode mode) : handler(mode)
    {
        formMain.setWindows(&formSetup, nullptr);
        formSetup.setValues({ModemPort::Com1, LineType::Tone, CallMode::Tapi, ""});
    }

    test::FakeTelHandler handler;
    test::ScriptedPrompter prompter;
    test::RecordingSerialPorts ports;
    XdgTelephony telephony;
    test::RecordingLinkOpener links;
    test::TempSettings settings;
    Services services{prompter, ports, telephony, links};
    TFormMain formMain{services};
    TFormSetup formSetup{services, settings.store(), settings.store(), settings.deviceScan()};
};

TEST(CallActionTapi, HandsTheDigitsToTheTelHandler)
{
    TapiDialPad pad(test::FakeTelHandler::Mode::Registered);
    // The init string "ATZ" is set, yet no port is opened. Tapi mode does not use the modem's init
    // string.
    pad.formSetup.setValues({ModemPort::Com1, LineType::Tone, CallMode::Tapi, "ATZ"});

    // Five commas would refuse a modem call; the hand-off takes the digits.
    pad.formMain.numberField()->setText("1,2,,,,,");
    pad.formMain.callButton()->click();
    // Tapi takes the digits and drops the pauses, so the five commas that would make a modem call
    // fail leave "12". The handler gets "tel:12".
    EXPECT_EQ(pad.formMain.numberField()->text(), "12");
    EXPECT_EQ(pad.handler.received(), QStringList{"tel:12"});
    EXPECT_TRUE(pad.ports.openedPorts.isEmpty());
}

TEST(CallActionTapi, AnInternationalNumberKeepsItsPlusInTheLink)
{
    TapiDialPad pad(test::FakeTelHandler::Mode::Registered);
    pad.formMain.numberField()->setText("+44 20 7946 0000");
    pad.formMain.callButton()->click();
    EXPECT_EQ(pad.formMain.numberField()->text(), "+442079460000");
    EXPECT_EQ(pad.handler.received(), QStringList{"tel:+442079460000"});
}

TEST(CallActionTapi, NoHandlerIsReportedWithTheStatus)
{
    TapiDialPad pad(test::FakeTelHandler::Mode::NoHandler);

    // With no tel: handler registered, the failure box shows TapiNotAvailable.
    pad.prompter.expectMessage(MessageKind::Information, kFailure + "TapiNotAvailable");
    pad.formMain.numberField()->setText("12");
    pad.formMain.callButton()->click();
}

} // namespace
} // namespace telvox
