// SPDX-License-Identifier: MIT
#pragma once

#include "dialer/call_settings.h"
#include "dialer/dialing_rules.h"
#include "platform/api/services.h"

#include "forms/common/centred_dialog.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvox {

class RadioGroup;
class CallSettingsStore;
class SerialDeviceFinder;
class SerialDeviceLookup;
class TFormPorte;

// "Setup..": port, line type, call mode and modem initialisation string.
// Its controls are the live settings every call reads; they are loaded from
// the settings store when the dialog is made and saved there by "Salva".
class TFormSetup : public CentredDialog
{
    Q_OBJECT

public:
    // store keeps the settings and dialling rules; devices and finder are
    // what the ports dialog shows and changes.
    TFormSetup(Services services, CallSettingsStore& store, SerialDeviceLookup& devices,
               const SerialDeviceFinder& finder, QWidget* parent = nullptr);

    // The live settings, as the call action reads them.
    QString portText() const; // "COM1:".."COM4:", empty when none selected
    LineType lineType() const;
    CallMode callMode() const;
    QString initString() const; // as typed

    CallSettings values() const;
    void setValues(const CallSettings& values);
    // The dialling rules in force, as "Prefissi..." shows them.
    const DialingRules& dialingRules() const { return m_dialing; }
    void setDialingRules(const DialingRules& rules);

    void SalvaClick();
    void ChiudiClick();
    // Opens the dialling rules (international numbers, outside line).
    void PrefissiClick();
    // Opens "Porte...", the devices behind COM1..COM4.
    void PorteClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();

    Services m_services;
    CallSettingsStore& m_store;
    SerialDeviceLookup& m_devices;
    const SerialDeviceFinder& m_finder;
    QComboBox* Porta = nullptr;
    QLabel* Image2 = nullptr;
    RadioGroup* Linea = nullptr;
    RadioGroup* Chiamata = nullptr;
    QLineEdit* Inizializzazione = nullptr;
    QPushButton* Salva = nullptr;
    QPushButton* Chiudi = nullptr;
    QPushButton* Prefissi = nullptr;
    // Not shown among the controls: "Prefissi..." shows and edits them.
    DialingRules m_dialing;
    QPushButton* Porte = nullptr;
    TFormPorte* m_formPorte = nullptr; // made at its first use
};

} // namespace telvox
