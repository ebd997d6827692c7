// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/services.h"

#include "forms/common/centred_dialog.h"

#include <string>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

namespace telvox {

// "Inserisci nuovo contatto": types one contact at a time. Each "Inserisci"
// hands the contact on as the contact lines to file in the phone book.
class TFormInserisci : public CentredDialog
{
    Q_OBJECT

public:
    explicit TFormInserisci(Services services, QWidget* parent = nullptr);

    void BTN_InserisciClick();
    void BTN_NuovoClick();
    void BTN_EsciClick();

Q_SIGNALS:
    // A contact typed in: its surname, first name and information as the
    // contact lines that file it, in order.
    void contactEntered(const std::vector<std::string>& lines);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Services m_services;
    QLineEdit* Cognome = nullptr;
    QLineEdit* Nome = nullptr;
    QPlainTextEdit* AltreInfo = nullptr;
    QPushButton* BTN_Inserisci = nullptr;
    QPushButton* BTN_Nuovo = nullptr;
    QPushButton* BTN_Esci = nullptr;
};

} // namespace telvox
