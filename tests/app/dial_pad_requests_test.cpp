// SPDX-License-Identifier: MIT
// What a start's request does to the dial pad: the number goes into the field
// and Chiama is pressed, as if typed; a call in progress is not disturbed.
#include "app/dial_pad_requests.h"
#include "forms/dial_pad/MainUnit.h"

#include "fake_platform.h"
#include "find_control.h"
#include "scripted_prompter.h"
#include "temp_env.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace telvox {
namespace {

using Kind = InstanceRequest::Kind;
using test::control;

const QString kPickUp = QStringLiteral("Alzare la cornetta e cliccare su OK");

// Members are built in declaration order: the temporary environment exists before the dial pad is
// made, and DialPadRequests is built after formMain because it holds a reference to it.
class DialPadRequestsTest : public ::testing::Test, public test::FakePlatform
{
protected:
    test::TempXdg xdg;
    TFormMain formMain{services};
    DialPadRequests requests{formMain, prompter};

    QLineEdit* field() { return control<QLineEdit>(&formMain, "FLD_Numero"); }
};

TEST_F(DialPadRequestsTest, ANumberIsDialledAsIfTypedAndChiamaPressed)
{
    struct Case
    {
        const char* number;
        const char* field;
        const char* dialled;
    };
    // The expected field keeps only digits, and a leading "+39" is dropped; for "+44 20 7946
    // 0000", the "+" becomes "00", giving "00442079460000".
    const Case cases[] = {
        {"+39 06 1234", "061234", "ATDT061234\r\n"},
        {"+44 20 7946 0000", "00442079460000", "ATDT00442079460000\r\n"},
        {"06-12.34 (5)", "0612345", "ATDT0612345\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The port log is cleared on each pass so that only this case's output is compared, and
        // "999" checks that the request replaces the text already in the field.
        ports.written.clear();
        field()->setText("999");
        prompter.expectMessage(MessageKind::Information, kPickUp);
        requests.handle({Kind::Call, c.number});
        prompter.verify();
        EXPECT_EQ(field()->text(), c.field);
        // The port must show the dial command followed by ATH0 and nothing else.
        EXPECT_EQ(ports.written, QByteArray(c.dialled) + "ATH0\r\n");
        EXPECT_TRUE(formMain.isVisible());
    }
}

TEST_F(DialPadRequestsTest, ANumberThatComesDuringACallWaitsForItsEnd)
{
    field()->setText("111");
    QByteArray writtenWhileOpen;
    // The whileOpen block runs while the pick-up box of the first call is still shown, so the call
    // for "111" is in progress.
    prompter.expectMessage(MessageKind::Information, kPickUp).whileOpen([&] {
        // The second start's number arrives while the pick-up box is open.
        requests.handle({Kind::Call, "222"});
        writtenWhileOpen = ports.written;
        EXPECT_EQ(field()->text(), "111") << "the field of the call in progress stays";
    });
    prompter.expectMessage(MessageKind::Information, kPickUp);
    // The click starts the call for "111"; the two pick-up prompts are expected in this order.
    control<QPushButton>(&formMain, "BTN_Chiama")->click();
    EXPECT_EQ(writtenWhileOpen, "ATDT111\r\n");
    // The waiting "222" is dialled later, so the test waits up to five seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ports.written.endsWith("ATDT222\r\nATH0\r\n"); }, 5000));
    EXPECT_EQ(ports.written, "ATDT111\r\nATH0\r\nATDT222\r\nATH0\r\n");
    prompter.verify();
    EXPECT_EQ(field()->text(), "222");
}

TEST_F(DialPadRequestsTest, ARefusedNumberIsExplainedAndNothingDialled)
{
    field()->setText("123");
    prompter.expectMessage(MessageKind::Warning, "Numero troppo lungo: al massimo 80 caratteri.");
    // The refusal text is shown as a warning, the field is left as it was, and no port is opened.
    requests.handle({Kind::Refuse, "Numero troppo lungo: al massimo 80 caratteri."});
    prompter.verify();
    EXPECT_EQ(field()->text(), "123");
    EXPECT_TRUE(ports.openedPorts.isEmpty());
}

TEST_F(DialPadRequestsTest, AStartWithoutNumberBringsTheDialPadBack)
{
    // The window is minimized first, so Show must restore it.
    formMain.showMinimized();
    requests.handle({Kind::Show, ""});
    EXPECT_TRUE(formMain.isVisible());
    EXPECT_FALSE(formMain.isMinimized());
    EXPECT_TRUE(ports.openedPorts.isEmpty());
}

} // namespace
} // namespace telvox
