// SPDX-License-Identifier: MIT
#pragma once

#include "dialer/dialing_rules.h"
#include "forms/common/centred_dialog.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace telvox {

class Prompter;
class CallSettingsStore;

// "Prefissi..": how numbers in the international form and numbers behind a
// switchboard are dialled through the modem. "Salva" stores the rules and
// keeps them in force; "Chiudi" keeps them in force until Telvox ends.
class DialingRulesDialog : public CentredDialog
{
    Q_OBJECT

public:
    DialingRulesDialog(Prompter& prompter, CallSettingsStore& store, const DialingRules& rules,
                       QWidget* parent = nullptr);

    // The rules as the fields hold them.
    DialingRules rules() const;

    void SalvaClick();
    void ChiudiClick();

private:
    // Beeps and puts the focus on the first field that cannot be dialled.
    bool checkFields();

    Prompter& m_prompter;
    CallSettingsStore& m_store;
    QLineEdit* Internazionale = nullptr;
    QLineEdit* Paese = nullptr;
    QLineEdit* Nazionale = nullptr;
    QLineEdit* LineaEsterna = nullptr;
    QSpinBox* CifreInterno = nullptr;
    QPushButton* Salva = nullptr;
    QPushButton* Chiudi = nullptr;
};

} // namespace telvox
