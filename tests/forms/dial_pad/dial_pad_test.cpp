// SPDX-License-Identifier: MIT
#include "forms/dial_pad/MainUnit.h"

#include "fakes.h"
#include "find_control.h"
#include "scripted_prompter.h"
#include "wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace telvox {
namespace {

using test::control;

// FixedTelephony is built with its default result. The form gets its Services by value in its
// member initialiser.
class DialPad : public ::testing::Test
{
protected:
    test::ScriptedPrompter prompter;
    test::RecordingSerialPorts ports;
    test::FixedTelephony telephony;
    test::RecordingLinkOpener links;
    TFormMain form{Services{prompter, ports, telephony, links}};

    QLineEdit* field() { return control<QLineEdit>(&form, "FLD_Numero"); }
    QPushButton* button(const char* name) { return control<QPushButton>(&form, name); }
};

// The digit keys form a grid of three columns, at x 6, 36 and 66, and four rows, at y 6, 35, 64
// and 94, each 25 by 25. BP and BC fill the last row beside B0.
TEST_F(DialPad, ControlsHaveTheirNamesPlacesAndTexts)
{
    struct Case
    {
        const char* name;
        QRect geometry;
        const char* text;
    } cases[] = {
        {"B7", {6, 6, 25, 25}, "7"},
        {"B8", {36, 6, 25, 25}, "8"},
        {"B9", {66, 6, 25, 25}, "9"},
        {"B4", {6, 35, 25, 25}, "4"},
        {"B5", {36, 35, 25, 25}, "5"},
        {"B6", {66, 35, 25, 25}, "6"},
        {"B1", {6, 64, 25, 25}, "1"},
        {"B2", {36, 64, 25, 25}, "2"},
        {"B3", {66, 64, 25, 25}, "3"},
        {"B0", {6, 94, 25, 25}, "0"},
        {"BP", {36, 94, 25, 25}, "P"},
        {"BC", {66, 94, 25, 25}, "C"},
        {"BTN_Chiama", {104, 30, 81, 25}, "Chiama"},
        {"AT", {104, 127, 81, 25}, "Esci"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton* b = button(c.name);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->geometry(), c.geometry);
        EXPECT_EQ(b->text(), c.text);
    }
    EXPECT_EQ(button("BP")->toolTip(), "PAUSA");
    EXPECT_EQ(button("BC")->toolTip(), "CANCELLA");
    EXPECT_EQ(field()->geometry(), QRect(2, 5, 183, 24));
    for (const char* name : {"Rubrica", "Setup", "Info"}) {
        SCOPED_TRACE(name);
        auto* b = control<QToolButton>(&form, name);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_EQ(form.size(), QSize(193, 157));
    // The form must own a child object named "Dialer1".
    EXPECT_EQ(form.findChild<QObject*>("Dialer1") != nullptr, true);
}

// The caret sits at 0, yet each key-pad press adds at the end. BP adds a "," pause, and BC empties
// the whole field instead of removing one character.
TEST_F(DialPad, KeyPadAppendsAtTheEnd)
{
    field()->setText("12");
    field()->setCursorPosition(0);
    button("B7")->click();
    button("BP")->click();
    button("B0")->click();
    EXPECT_EQ(field()->text(), "127,0");
    button("BC")->click();
    EXPECT_EQ(field()->text(), "");
}

TEST_F(DialPad, KeysOnAFocusedButtonEditTheNumber)
{
    struct Case
    {
        const char* name;
        const char* before;
        std::function<void(QWidget*)> keys;
        const char* after;
    } cases[] = {
        {"digit appends", "12", [](QWidget* w) { QTest::keyClick(w, Qt::Key_5); }, "125"},
        {"letter does nothing", "12", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }, "12"},
        {"backspace removes the last", "123", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }, "12"},
        {"backspace on empty", "", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }, ""},
        {"delete clears", "123", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Delete); }, ""},
        {"space is one pause", "1", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, "1,"},
        {"shift+digit still appends", "1", [](QWidget* w) { QTest::keyClick(w, '2', Qt::ShiftModifier); }, "12"},
    };
    // The keys go to the B1 button, not the field. The form must map them onto the number: digits
    // append, letters are ignored, Backspace removes the last character, Delete clears, and Space
    // adds one pause.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field()->setText(c.before);
        c.keys(button("B1"));
        EXPECT_EQ(field()->text(), c.after);
    }
}

TEST_F(DialPad, SpaceDoesNotPressTheFocusedButton)
{
    // The window is shown and B1 is focused so the key travels the real focus path. Space must add
    // a pause, not click the focused button; on BC it would otherwise clear the field.
    form.show();
    button("B1")->setFocus();
    QTest::keyClick(button("B1"), Qt::Key_Space);
    EXPECT_EQ(field()->text(), ",");
    QTest::keyClick(button("BC"), Qt::Key_Space);
    EXPECT_EQ(field()->text(), ",,");
}

TEST_F(DialPad, TypingIntoTheFieldInsertsAtTheCaret)
{
    field()->setText("12");
    field()->setCursorPosition(1);
    // Typing into the field itself acts like an ordinary line edit. It inserts at the caret and
    // also accepts a letter: "5a" typed at position 1 of "12" gives "15a2".
    QTest::keyClicks(field(), "5a");
    EXPECT_EQ(field()->text(), "15a2");
}

TEST_F(DialPad, KeysTheFieldLeavesUnusedDoNotReachTheKeyPad)
{
    // With the field focused, a key is the field's alone: whatever a plain
    // line edit makes of it, the key pad must not clear the number or append
    // a digit or a pause when the field does not use the key.
    form.show();
    field()->setFocus();
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"alt+delete", Qt::Key_Delete, Qt::AltModifier},
        {"ctrl+shift+delete", Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier},
        {"ctrl+5", Qt::Key_5, Qt::ControlModifier},
        {"ctrl+space", Qt::Key_Space, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain QLineEdit is the reference. Both edits get the same text, caret position and
        // key, and the number field must end up with the same text as the plain one.
        QLineEdit plain;
        for (QLineEdit* edit : {field(), &plain}) {
            edit->setText("12");
            edit->setCursorPosition(1);
            QTest::keyClick(edit, c.key, c.modifiers);
        }
        EXPECT_EQ(field()->text().toStdString(), plain.text().toStdString());
    }
}

TEST_F(DialPad, EnterPressesTheFocusedButtonOrTheCallButton)
{
    field()->setText("1");
    // Return on a focused digit button presses that button, appending 5. It does not place a call,
    // so no port is opened.
    QTest::keyClick(button("B5"), Qt::Key_Return);
    EXPECT_EQ(field()->text(), "15");
    EXPECT_TRUE(ports.openedPorts.isEmpty());

    // Enter in the field runs the call with the design settings: COM1, tone.
    field()->setText("1-5");
    prompter.expectMessage(MessageKind::Information, "Alzare la cornetta e cliccare su OK");
    QTest::keyClick(field(), Qt::Key_Return);
    prompter.verify();
    EXPECT_EQ(field()->text(), "15");
    EXPECT_EQ(ports.openedPorts, QList<int>{0});
    EXPECT_EQ(ports.written, QByteArray("ATDT15\r\nATH0\r\n"));
    EXPECT_TRUE(button("BTN_Chiama")->isEnabled());
}

TEST_F(DialPad, EscapeClosesTheWindow)
{
    form.show();
    // The window must be exposed before the key is sent. Escape from a button or from the field
    // then hides the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(button("B3"), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());

    form.show();
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(DialPad, AboutBoxStartsWithTheVersion)
{
    // The about box is plain; its first line names the program and version.
    struct AboutPrompter : Prompter
    {
        QString text;
        Answer message(MessageKind kind, const QString& t, MessageButtons) override
        {
            EXPECT_EQ(kind, MessageKind::Plain);
            text = t;
            return Answer::Ok;
        }
        std::optional<Answer> messageWhile(MessageKind, const QString&, MessageButtons,
                                           const std::function<bool()>&) override
        {
            return Answer::Ok;
        }
        std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
        std::optional<QString> passwordBox(const QString&, const QString&) override { return {}; }
        std::optional<QString> openFile(const OpenFileRequest&) override { return {}; }
        std::optional<SaveFileAnswer> saveFile(const SaveFileRequest&) override { return {}; }
        void beep() override {}
    } about;
    // A second form is built with the recording prompter, so the Info button's box is captured
    // instead of going to the scripted prompter.
    TFormMain other(Services{about, ports, telephony, links});
    control<QToolButton>(&other, "Info")->click();
    EXPECT_EQ(about.text.split('\n').first(), "Telvox V 1.0");
}

TEST_F(DialPad, PlacementPinsTheWindowToTheTopRightOnce)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect screen = form.screen()->geometry();
    // The frame's right edge sits on the screen's last column, and its top is one pixel below the
    // screen top. For example, on a screen 1920 wide starting at 0 with a frame 200 wide, the
    // frame goes to x 1720, y 1.
    const QPoint topRight(screen.right() + 1 - form.frameGeometry().width(), screen.top() + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == topRight; }));
    ASSERT_EQ(form.frameGeometry().topLeft(), topRight);

    // Moved away, it comes back; asked again in place, it moves nothing.
    form.move(100, 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == topRight; }));
    ASSERT_EQ(form.frameGeometry().topLeft(), topRight);

    // Counts the Move events the form receives. The filter returns false, so the events still
    // reach the form.
    struct MoveCounter : QObject
    {
        int moves = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            moves += e->type() == QEvent::Move;
            return false;
        }
    } counter;
    form.installEventFilter(&counter);
    // Asked to place the window again while it is already in place, the form must produce no Move
    // event, and the position must stay the same.
    form.FormConstrainedResize();
    EXPECT_TRUE(test::holdsFor([&] { return counter.moves == 0; }));
    EXPECT_EQ(form.frameGeometry().topLeft(), topRight);
}

} // namespace
} // namespace telvox
