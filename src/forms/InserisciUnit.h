// SPDX-License-Identifier: MIT
#pragma once

#include "services.h"

#include "centred_dialog.h"

// Forward declarations are enough here because these types appear only as pointers and event
// parameters.
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

namespace telvox {

class TFormRubrica;

// "Inserisci nuovo contatto": types one contact at a time into the phone book.
class TFormInserisci : public CentredDialog
{
    Q_OBJECT

public:
    // The services are kept by value in m_services.
    explicit TFormInserisci(Services services, QWidget* parent = nullptr);

    // Does not take ownership; the pointer stays null until this is called.
    void setPhoneBookWindow(TFormRubrica* formRubrica) { m_formRubrica = formRubrica; }

    void BTN_InserisciClick();
    void BTN_NuovoClick();
    void BTN_EsciClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Services m_services;
    TFormRubrica* m_formRubrica = nullptr;
    // Child widgets, null until the dialog creates them.
    QLineEdit* Cognome = nullptr;
    QLineEdit* Nome = nullptr;
    QPlainTextEdit* AltreInfo = nullptr;
    QPushButton* BTN_Inserisci = nullptr;
    QPushButton* BTN_Nuovo = nullptr;
    QPushButton* BTN_Esci = nullptr;
};

} // namespace telvox
