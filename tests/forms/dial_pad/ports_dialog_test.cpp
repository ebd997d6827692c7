// SPDX-License-Identifier: MIT
#include "forms/dial_pad/ports_dialog.h"

#include "fake_platform.h"
#include "find_control.h"
#include "forms/dial_pad/SetupUnit.h"
#include "made_up_machine.h"
#include "pseudo_terminal.h"
#include "scripted_prompter.h"
#include "temp_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace telvox {
namespace {

using test::control;

// Tests the ports dialog, which maps COM1 to COM4 to serial device paths, against a made-up
// machine whose device tree the SerialDeviceScan reads. The modem's stable by-id link leads to a
// real pseudo-terminal, so a device check passes for it, while the UART on ttyS1 is refused
// because no terminal is behind it. The dialog fills each port's list from the scan, Salva checks
// every entry before writing the [Dispositivi] section, Chiudi changes only the in-memory store,
// and Escape changes nothing. The last test opens the dialog from the setup form's Porte button.
// kModemLink is the by-id name the scan offers first.
const QString kModemLink = "usb-Acme_Voice_Modem_0042-if00";

// A machine with a USB modem (a pseudo-terminal behind /dev/ttyACM0 and its
// stable name), a real UART on ttyS1 and a phantom ttyS0.
class PortsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The devices below point at the pseudo-terminal's slave path, so it must exist first.
        ASSERT_TRUE(modem.isValid());
        machine.addDeviceLinkedTo("ttyACM0", modem.slavePath());
        machine.addById(kModemLink, "ttyACM0");
        machine.addTtyS(0, 0);
        machine.addTtyS(1, 4);
    }

    const SerialDeviceScan& scan() const { return m_scan; }
    // n is 1-based and picks the combo named "Com" plus n, so port(form, 1) is "Com1".
    static QComboBox* port(const QWidget& form, int n)
    {
        return control<QComboBox>(&form, QStringLiteral("Com%1").arg(n));
    }
    static QString description(const QWidget& form, int n)
    {
        return control<QLabel>(&form, QStringLiteral("DescrizioneCom%1").arg(n))->text();
    }
    static void click(const QWidget& form, const char* button) { control<QPushButton>(&form, button)->click(); }

    test::ScriptedPrompter prompter;
    test::TempSettings settings;
    IniSettingsStore& store = settings.store();
    test::PseudoTerminal modem;
    test::MadeUpMachine machine;
    // Declared after machine, so the scan is built over an already populated tree.
    SerialDeviceScan m_scan{machine.sys(), machine.dev()};
};

TEST_F(PortsDialog, ShowsEachPortsDeviceAndOffersTheDevicesFound)
{
    // Only COM2 is stored; each other port falls back to /dev/ttyS(n−1): COM1 /dev/ttyS0, COM3
    // /dev/ttyS2, COM4 /dev/ttyS3.
    settings.write("[Dispositivi]\nCOM2=/dev/ttyUSB9\n");
    TFormPorte form(prompter, store, scan());
    EXPECT_EQ(form.windowTitle(), "Porte...");
    EXPECT_EQ(form.shownDevices(), (SerialDeviceMap{"/dev/ttyS0", "/dev/ttyUSB9", "/dev/ttyS2", "/dev/ttyS3"}));

    QComboBox* com1 = port(form, 1);
    // Three offers: the by-id link, then ttyACM0, then ttyS1; the phantom ttyS0 is left out.
    ASSERT_EQ(com1->count(), 3);
    EXPECT_EQ(com1->itemText(0), machine.byId(kModemLink));
    EXPECT_EQ(com1->itemData(0, Qt::ToolTipRole).toString(), "Acme Voice Modem (ttyACM0)");
    EXPECT_EQ(com1->itemText(1), machine.dev() + "/ttyACM0");
    EXPECT_EQ(com1->itemText(2), machine.dev() + "/ttyS1");

    // COM1 still shows /dev/ttyS0, which the scan of this machine did not find.
    EXPECT_EQ(description(form, 1), "non trovato fra le porte di questo computer");
    com1->setCurrentIndex(0);
    EXPECT_EQ(description(form, 1), "Acme Voice Modem (ttyACM0)");
    com1->setEditText("");
    // Empty text means the default device, which the label names.
    EXPECT_EQ(description(form, 1), "predefinito: /dev/ttyS0");
}

TEST_F(PortsDialog, SaveWritesTheDeviceSectionAndLeavesTheRestOfTheFile)
{
    settings.write("[Setup]\nPORTA=2\nLINEA=1\n\n[Altro]\nX=1\n");
    TFormPorte form(prompter, store, scan());
    form.show();
    port(form, 1)->setCurrentIndex(0);                    // chosen from the list
    port(form, 3)->setEditText(modem.slavePath());        // typed
    port(form, 4)->setEditText(machine.dev() + "/ttyS1"); // a UART found, though no terminal here: refused below
    prompter.expectMessage(MessageKind::Warning, "Impossibile usare questo dispositivo per COM4:\n" + machine.dev() +
                                                     "/ttyS1: non è un terminale: non può essere la porta di un modem");
    // A single refused port blocks the whole save: the dialog stays open and not even COM1 is
    // written.
    click(form, "Salva");
    prompter.verify();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(QSettings(settings.productFile(), QSettings::IniFormat).contains("Dispositivi/COM1"));

    // An empty entry is accepted and saved as that port's default, /dev/ttyS3 for COM4 (and
    // /dev/ttyS1 for the untouched COM2).
    port(form, 4)->setEditText("");
    click(form, "Salva");
    EXPECT_FALSE(form.isVisible());

    const QSettings file(settings.productFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value("Dispositivi/COM1").toString(), machine.byId(kModemLink));
    EXPECT_EQ(file.value("Dispositivi/COM2").toString(), "/dev/ttyS1");
    EXPECT_EQ(file.value("Dispositivi/COM3").toString(), modem.slavePath());
    EXPECT_EQ(file.value("Dispositivi/COM4").toString(), "/dev/ttyS3");
    EXPECT_EQ(file.value("Setup/PORTA").toString(), "2");
    EXPECT_EQ(file.value("Setup/LINEA").toString(), "1");
    EXPECT_EQ(file.value("Altro/X").toString(), "1");
    // A new store over the same folder reads the file back; its index is 0-based, so 0 is COM1.
    EXPECT_EQ(IniSettingsStore(settings.makerDirectory()).serialDevicePath(0), machine.byId(kModemLink));
}

TEST_F(PortsDialog, CloseKeepsTheChoiceForThisRunAndEscapeChangesNothing)
{
    TFormPorte form(prompter, store, scan());
    form.show();
    port(form, 2)->setCurrentIndex(1);
    click(form, "Chiudi");
    EXPECT_FALSE(form.isVisible());
    // Chiudi puts the choice in the store for this run only, with no file written.
    EXPECT_EQ(store.serialDevicePath(1), machine.dev() + "/ttyACM0");
    EXPECT_FALSE(QFile::exists(settings.productFile())) << "Chiudi stored the choice";

    // reload refills the combos from the store, showing the choice Chiudi kept.
    form.reload();
    EXPECT_EQ(port(form, 2)->currentText(), machine.dev() + "/ttyACM0");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    port(form, 2)->setEditText(modem.slavePath());
    // Escape rejects the dialog, so the typed path never reaches the store.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(store.serialDevicePath(1), machine.dev() + "/ttyACM0");
}

TEST(SetupPorte, ThePorteButtonOpensThePortsDialogWithoutMovingTheOtherControls)
{
    test::FakePlatform platform;
    test::TempSettings settings;
    TFormSetup form(platform.services, settings.store(), settings.store(), settings.deviceScan());
    EXPECT_EQ(form.size(), QSize(283, 171));
    auto* porte = control<QPushButton>(&form, "Porte");
    ASSERT_NE(porte, nullptr);
    EXPECT_EQ(porte->geometry(), QRect(2, 144, 45, 25));
    EXPECT_EQ(porte->text(), "Porte...");
    EXPECT_EQ(control<QPushButton>(&form, "Salva")->geometry(), QRect(49, 144, 75, 25));
    EXPECT_EQ(control<QPushButton>(&form, "Chiudi")->geometry(), QRect(159, 144, 75, 25));

    // The dialog is modal: close it from the event loop it runs.
    QString title;
    // Clicking Porte runs the dialog modally and blocks; this timer fires inside that modal loop
    // every 10 ms and rejects the dialog so click() can return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* ports = qobject_cast<TFormPorte*>(QApplication::activeModalWidget())) {
            title = ports->windowTitle();
            ports->reject();
        }
    });
    closer.start(10);
    form.show();
    porte->click();
    // The captured title proves the timer found the ports dialog and not some other modal window.
    EXPECT_EQ(title, "Porte...");
    EXPECT_TRUE(form.isVisible());
}

} // namespace
} // namespace telvox
