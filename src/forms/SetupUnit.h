// SPDX-License-Identifier: MIT
#pragma once

#include "services.h"
#include "settings_store.h"

#include "centred_dialog.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvox {

class RadioGroup;

// "Setup..": port, line type, call mode and modem initialisation string.
// Its controls are the live settings every call reads.
class TFormSetup : public CentredDialog
{
    Q_OBJECT

public:
    explicit TFormSetup(Services services, QWidget* parent = nullptr);

    // The live settings, as the call action reads them.
    QString portText() const;   // "COM1:".."COM4:", empty when none selected
    int lineType() const;       // 0 tone, 1 pulse, -1 none
    int callMode() const;       // 0 direct, 1 assisted telephony, -1 none
    QString initString() const; // as typed

    SetupValues values() const;
    // Port indices outside 0..3 select nothing; radio indices are clamped.
    void setValues(const SetupValues& values);

    void SalvaClick();
    void ChiudiClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();

    Services m_services;
    QComboBox* Porta = nullptr;
    QLabel* Image2 = nullptr;
    RadioGroup* Linea = nullptr;
    RadioGroup* Chiamata = nullptr;
    QLineEdit* Inizializzazione = nullptr;
    QPushButton* Salva = nullptr;
    QPushButton* Chiudi = nullptr;
};

} // namespace telvox
