// SPDX-License-Identifier: MIT
#include "forms/dial_pad/SetupUnit.h"

#include "fake_platform.h"
#include "find_control.h"
#include "forms/common/radio_group.h"
#include "scripted_prompter.h"
#include "temp_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace telvox {
namespace {

using test::control;

// Tests the setup dialog: how it loads the [Setup] values from the settings file when constructed,
// how out-of-range, malformed and unreadable entries are handled, what Salva and Chiudi each keep,
// how Enter behaves, and the dialling-rules dialog opened by its Prefissi button. The fixture
// shares one temporary settings store, passed to each form in both store slots. Every check of
// stored values builds a new form, because loading happens in the constructor. Modal dialogs are
// driven from a zero-delay timer that runs inside their event loop, and every message the form
// raises must be scripted on the prompter first.
class SetupDialog : public ::testing::Test, public test::FakePlatform
{
protected:
    test::TempSettings settings;
    IniSettingsStore& store = settings.store();

    QString productFile() const { return settings.productFile(); }
    void writeProductFile(const QByteArray& content) { settings.write(content); }

    static QString port(const TFormSetup& form) { return control<QComboBox>(&form, "Porta")->currentText(); }
};

TEST_F(SetupDialog, FirstStartShowsTheDesignValuesAndCreatesTheMakerFolder)
{
    // No settings file yet: the form shows its built-in defaults, and the maker folder is created
    // but left empty, so constructing writes nothing.
    TFormSetup form(services, store, store, settings.deviceScan());
    EXPECT_EQ(form.windowTitle(), "Setup..");
    EXPECT_EQ(form.portText(), "COM1:");
    EXPECT_EQ(form.lineType(), LineType::Tone);
    EXPECT_EQ(form.callMode(), CallMode::Direct);
    EXPECT_EQ(form.initString(), "");
    const QDir maker(settings.makerDirectory());
    EXPECT_TRUE(maker.exists());
    EXPECT_TRUE(maker.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SetupDialog, StoredValuesAreLoadedAndClamped)
{
    // PORTA is 0-based, so 2 shows COM3. Ports 7 and −1 leave the combo empty, while non-numeric
    // text reads as the default COM1. LINEA=5 gives Pulse, and negative LINEA or CHIAMATA gives
    // None.
    struct Case
    {
        const char* name;
        QByteArray file;
        QString port;
        LineType line;
        CallMode mode;
        QString init;
    } cases[] = {
        {"no section", "[Altro]\nX=1\n", "COM1:", LineType::Tone, CallMode::Direct, ""},
        {"all values", "[Setup]\nPORTA=2\nLINEA=1\nCHIAMATA=1\nINIZIALIZZAZIONE=atz\n", "COM3:", LineType::Pulse,
         CallMode::Tapi, "atz"},
        {"port 7", "[Setup]\nPORTA=7\n", "", LineType::Tone, CallMode::Direct, ""},
        {"port -1", "[Setup]\nPORTA=-1\n", "", LineType::Tone, CallMode::Direct, ""},
        {"port abc", "[Setup]\nPORTA=abc\n", "COM1:", LineType::Tone, CallMode::Direct, ""},
        {"line 5, mode -3", "[Setup]\nLINEA=5\nCHIAMATA=-3\n", "COM1:", LineType::Pulse, CallMode::None, ""},
        {"line -1", "[Setup]\nLINEA=-1\n", "COM1:", LineType::None, CallMode::Direct, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the file and builds a fresh form, since values are read only at
        // construction.
        writeProductFile(c.file);
        TFormSetup form(services, store, store, settings.deviceScan());
        EXPECT_EQ(form.portText(), c.port);
        EXPECT_EQ(form.lineType(), c.line);
        EXPECT_EQ(form.callMode(), c.mode);
        EXPECT_EQ(form.initString(), c.init);
    }
}

TEST_F(SetupDialog, AValueThatIsNotPlainTextStopsTheLoadWithAnError)
{
    // QSettings reads an unquoted comma as a list, so INIZIALIZZAZIONE is not plain text. Loading
    // stops there with the earlier keys kept: PORTA=3 gives COM4, LINEA=1 Pulse, CHIAMATA=1 Tapi.
    writeProductFile("[Setup]\nPORTA=3\nLINEA=1\nCHIAMATA=1\nINIZIALIZZAZIONE=at, z\n");
    prompter.expectMessage(MessageKind::Error, "Invalid data type for 'INIZIALIZZAZIONE'");
    TFormSetup form(services, store, store, settings.deviceScan());
    prompter.verify();
    EXPECT_EQ(form.portText(), "COM4:");
    EXPECT_EQ(form.lineType(), LineType::Pulse);
    EXPECT_EQ(form.callMode(), CallMode::Tapi);
    EXPECT_EQ(form.initString(), "");
}

TEST_F(SetupDialog, SaveWritesDecimalTextAndCloseKeepsValuesForTheRunOnly)
{
    {
        TFormSetup form(services, store, store, settings.deviceScan());
        // Saved as decimal text: Com3 becomes PORTA=2 and Direct becomes CHIAMATA=0. The spaces
        // around the init string survive the round trip.
        form.setValues({ModemPort::Com3, LineType::Pulse, CallMode::Direct, " at&f "});
        form.show();
        control<QPushButton>(&form, "Salva")->click();
        EXPECT_FALSE(form.isVisible());
    }
    QFile file(productFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("PORTA=2")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("LINEA=1"));
    EXPECT_TRUE(saved.contains("CHIAMATA=0"));

    TFormSetup form(services, store, store, settings.deviceScan());
    EXPECT_EQ(form.portText(), "COM3:");
    EXPECT_EQ(form.initString(), " at&f ");
    // Selecting index 0 and pressing Chiudi changes this form only; restarted below still reads
    // COM3 from the file.
    control<QComboBox>(&form, "Porta")->setCurrentIndex(0);
    form.show();
    control<QPushButton>(&form, "Chiudi")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.portText(), "COM1:"); // in force until the program ends

    TFormSetup restarted(services, store, store, settings.deviceScan());
    EXPECT_EQ(restarted.portText(), "COM3:");
}

TEST_F(SetupDialog, AFailedSaveReportsTheValueAndKeepsTheDialogOpen)
{
    writeProductFile("[Setup]\nPORTA=1\n");
    // A read-only file makes the write fail, and the message names the PORTA key.
    QFile::setPermissions(productFile(), QFileDevice::ReadOwner);

    TFormSetup form(services, store, store, settings.deviceScan());
    form.show();
    prompter.expectMessage(MessageKind::Error, "Failed to set data for 'PORTA'");
    control<QPushButton>(&form, "Salva")->click();
    prompter.verify();
    EXPECT_TRUE(form.isVisible());
}

TEST_F(SetupDialog, ADamagedFileIsReportedOnceAndTheNextSaveSucceeds)
{
    // 200 NUL bytes cannot be parsed, so the load reports the file once and falls back to default
    // values.
    writeProductFile(QByteArray(200, '\0'));
    prompter.expectMessage(MessageKind::Error, "Failed to get data for '" + productFile() + "'");
    TFormSetup form(services, store, store, settings.deviceScan());
    prompter.verify();
    EXPECT_EQ(form.values(), CallSettings{});

    // No message at all: the save replaces the damaged file and closes.
    form.setValues({ModemPort::Com2, LineType::Tone, CallMode::Tapi, "ATZ"});
    form.show();
    control<QPushButton>(&form, "Salva")->click();
    // verify with nothing scripted proves the save raised no message.
    prompter.verify();
    EXPECT_FALSE(form.isVisible());

    TFormSetup restarted(services, store, store, settings.deviceScan());
    // A clean reload proves the save replaced the damaged file.
    prompter.verify();
    EXPECT_EQ(restarted.portText(), "COM2:");
    EXPECT_EQ(restarted.callMode(), CallMode::Tapi);
    EXPECT_EQ(restarted.initString(), "ATZ");
}

TEST_F(SetupDialog, EnterPressesTheFocusedButtonButDoesNotSaveFromTheTextField)
{
    // Return and Enter on Salva both save and close, Chiudi closes without saving, and in the
    // init-string field neither key closes the dialog or saves.
    struct Case
    {
        const char* focused;
        Qt::Key key;
        bool closes;
        bool saves;
    } cases[] = {
        {"Salva", Qt::Key_Return, true, true},
        {"Salva", Qt::Key_Enter, true, true},
        {"Chiudi", Qt::Key_Return, true, false},
        {"Inizializzazione", Qt::Key_Return, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focused) + (c.key == Qt::Key_Enter ? " Enter" : " Return"));
        // Removing the file lets the existence check below show whether this case saved.
        QFile::remove(productFile());
        TFormSetup form(services, store, store, settings.deviceScan());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        auto* target = control<QWidget>(&form, c.focused);
        target->setFocus();
        // The key goes to the widget only after it holds focus; an unfocused target would not act
        // on it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }));
        QTest::keyClick(target, c.key);
        EXPECT_EQ(!form.isVisible(), c.closes);
        EXPECT_EQ(QFile::exists(productFile()), c.saves);
    }
}

// Runs `inDialog` on the dialling-rules dialog once "Prefissi..." has opened it.
void withRulesDialog(TFormSetup& form, const std::function<void(QDialog*)>& inDialog)
{
    bool ran = false;
    // Queued before the click, this runs once the modal dialog's own loop starts. ASSERT here
    // returns only from the lambda, and ran shows it did run before click() returned.
    QTimer::singleShot(0, &form, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }));
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        EXPECT_EQ(dialog->objectName(), "FormPrefissi");
        inDialog(dialog);
        ran = true;
        if (dialog->isVisible())
            dialog->reject(); // a test that left it open must not hang
    });
    control<QPushButton>(&form, "Prefissi")->click();
    EXPECT_TRUE(ran);
}

void type(QDialog* dialog, const char* field, const QString& text)
{
    auto* edit = control<QLineEdit>(dialog, field);
    // Clearing with Backspace and typing key by key sends the text through the field's key
    // handling, as a user's typing would.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

TEST_F(SetupDialog, PrefissiShowsTheRulesAndSalvaKeepsThemBesideTheOtherSettings)
{
    writeProductFile("[Setup]\nPORTA=1\n\n[Dispositivi]\nCOM2=/dev/ttyUSB0\n");
    TFormSetup form(services, store, store, settings.deviceScan());
    EXPECT_EQ(form.size(), QSize(283, 171));
    EXPECT_EQ(control<QWidget>(&form, "Chiudi")->geometry(), QRect(159, 144, 75, 25));
    // Prefissi sits 2 px right of Chiudi, which ends at 159+75 = 234, hence x = 236.
    EXPECT_EQ(control<QWidget>(&form, "Prefissi")->geometry(), QRect(236, 144, 45, 25));

    withRulesDialog(form, [](QDialog* dialog) {
        EXPECT_EQ(control<QLineEdit>(dialog, "Internazionale")->text(), "00");
        EXPECT_EQ(control<QLineEdit>(dialog, "Paese")->text(), "39");
        // The x is dropped, leaving "44" as the stored country code.
        type(dialog, "Paese", "44x"); // the letter is refused as typed
        type(dialog, "Nazionale", "0");
        type(dialog, "LineaEsterna", "9,");
        control<QSpinBox>(dialog, "CifreInterno")->setValue(3);
        control<QPushButton>(dialog, "Salva")->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    const DialingRules want{"00", "44", "0", "9,", 3};
    EXPECT_EQ(form.dialingRules(), want);

    QFile saved(productFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    EXPECT_TRUE(content.contains("PORTA=1")) << content.toStdString();
    // Salva in the rules dialog writes the file but keeps the existing PORTA and [Dispositivi]
    // entries.
    EXPECT_TRUE(content.contains("COM2=/dev/ttyUSB0")) << content.toStdString();

    TFormSetup restarted(services, store, store, settings.deviceScan());
    EXPECT_EQ(restarted.dialingRules(), want);
}

TEST_F(SetupDialog, PrefissiChiudiKeepsTheRulesForTheRunAndAnEmptyCodeIsRefused)
{
    TFormSetup form(services, store, store, settings.deviceScan());
    withRulesDialog(form, [&](QDialog* dialog) {
        type(dialog, "Internazionale", "");
        control<QPushButton>(dialog, "Chiudi")->click();
        EXPECT_TRUE(dialog->isVisible()) << "an empty international access code cannot be dialled";
        // The refused Chiudi leaves the dialog open and beeps exactly once.
        EXPECT_EQ(prompter.beeps(), 1);
        type(dialog, "Internazionale", "011");
        control<QPushButton>(dialog, "Chiudi")->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(form.dialingRules().internationalAccess, "011");
    // Chiudi keeps the rules on the form for this run but writes no file.
    EXPECT_FALSE(QFile::exists(productFile()));
}

} // namespace
} // namespace telvox
