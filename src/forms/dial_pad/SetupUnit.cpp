// SPDX-License-Identifier: MIT
#include "forms/dial_pad/SetupUnit.h"

#include "dialer/call_settings_store.h"
#include "forms/common/error_display.h"
#include "forms/common/form_layout.h"
#include "forms/common/images.h"
#include "forms/common/radio_group.h"
#include "forms/dial_pad/dialing_rules_dialog.h"
#include "forms/dial_pad/ports_dialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace telvox {

TFormSetup::TFormSetup(Services services, CallSettingsStore& store, SerialDeviceLookup& devices,
                       const SerialDeviceFinder& finder, QWidget* parent)
    : CentredDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services), m_store(store), m_devices(devices), m_finder(finder)
{
    setObjectName("FormSetup");
    setWindowTitle("Setup..");
    setFixedSize(283, 171);
    SetFontPixelSize(this, 11);

    FitLabelText(place(new QLabel("Porta dove è connesso il modem:", this), "LabelPorta", 55, 6, 157, 13));
    Porta = place(new QComboBox(this), "Porta", 213, 2, 67, 21);
    Porta->addItems({"COM1:", "COM2:", "COM3:", "COM4:"});
    Porta->setEditable(false);
    Porta->setCurrentIndex(0);

    Image2 = place(new QLabel(this), "Image2", 0, 18, 48, 48);
    Image2->setPixmap(images::setupPicture());

    Linea = place(new RadioGroup("Tipo Linea", {"Toni", "Impulsi"}, this), "Linea", 58, 26, 91, 67);
    Chiamata = place(new RadioGroup("Chiamata", {"Diretta", "TAPI"}, this), "Chiamata", 172, 26, 95, 67);

    FitLabelText(place(new QLabel("Stringa di inizializzazione Modem per chimata diretta:", this),
                       "LabelInizializzazione", 5, 100, 246, 13));
    Inizializzazione = place(new QLineEdit(this), "Inizializzazione", 5, 114, 273, 21);

    Salva = place(new QPushButton(images::save(), "Salva", this), "Salva", 49, 144, 75, 25);
    Chiudi = place(new QPushButton(images::tick(), "Chiudi", this), "Chiudi", 159, 144, 75, 25);
    // Neither button is a default one, so Enter in the text field saves
    // nothing; Enter on a focused button presses it (keyPressEvent).
    Salva->setAutoDefault(false);
    Chiudi->setAutoDefault(false);
    connect(Salva, &QPushButton::clicked, this, &TFormSetup::SalvaClick);
    connect(Chiudi, &QPushButton::clicked, this, &TFormSetup::ChiudiClick);
    Porte = place(new QPushButton("Porte...", this), "Porte", 2, 144, 45, 25);
    Porte->setAutoDefault(false);
    connect(Porte, &QPushButton::clicked, this, &TFormSetup::PorteClick);

    // In the free corner right of "Chiudi", so that the other controls keep
    // their places.
    Prefissi = place(new QPushButton("Prefissi...", this), "Prefissi", 236, 144, 45, 25);
    Prefissi->setAutoDefault(false);
    // The two buttons in the corners are narrow: a smaller font fits their text.
    SetFontPixelSize(Porte, 10);
    SetFontPixelSize(Prefissi, 10);
    Prefissi->setToolTip("Prefisso internazionale, prefisso del paese, linea esterna");
    connect(Prefissi, &QPushButton::clicked, this, &TFormSetup::PrefissiClick);

    FormCreate();
}

void TFormSetup::keyPressEvent(QKeyEvent* event)
{
    if (!PressFocusedButton(this, event))
        CentredDialog::keyPressEvent(event);
}

void TFormSetup::FormCreate()
{
    CallSettings loaded = values();
    try {
        m_store.load(loaded);
        m_store.loadDialingRules(m_dialing);
    } catch (const std::exception& error) {
        // What was read before the error is kept, the rest keeps the design values.
        setValues(loaded);
        ShowError(m_services.prompter, error);
        return;
    }
    setValues(loaded);
}

QString TFormSetup::portText() const
{
    return Porta->currentText();
}

LineType TFormSetup::lineType() const
{
    return LineTypeAt(Linea->itemIndex());
}

CallMode TFormSetup::callMode() const
{
    return CallModeAt(Chiamata->itemIndex());
}

QString TFormSetup::initString() const
{
    return Inizializzazione->text();
}

// The choices' positions in the controls are their choice indices (none: -1).
CallSettings TFormSetup::values() const
{
    return {ModemPortAt(Porta->currentIndex()), lineType(), callMode(), initString()};
}

void TFormSetup::setValues(const CallSettings& v)
{
    Porta->setCurrentIndex(ChoiceIndex(v.port));
    Linea->setItemIndex(ChoiceIndex(v.lineType));
    Chiamata->setItemIndex(ChoiceIndex(v.callMode));
    Inizializzazione->setText(v.initString);
}

void TFormSetup::setDialingRules(const DialingRules& rules)
{
    m_dialing = rules;
}

void TFormSetup::SalvaClick()
{
    try {
        m_store.save(values());
    } catch (const std::exception& error) {
        // The dialog stays open so the user can try again or close it.
        ShowError(m_services.prompter, error);
        return;
    }
    accept();
}

void TFormSetup::PrefissiClick()
{
    DialingRulesDialog dialog(m_services.prompter, m_store, m_dialing, this);
    if (dialog.exec() == QDialog::Accepted)
        m_dialing = dialog.rules();
}

void TFormSetup::ChiudiClick()
{
    reject();
}

void TFormSetup::PorteClick()
{
    if (m_formPorte)
        m_formPorte->reload(); // a modem plugged in meanwhile is offered too
    else
        m_formPorte = new TFormPorte(m_services.prompter, m_devices, m_finder, this);
    m_formPorte->exec();
}

} // namespace telvox
