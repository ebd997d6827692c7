// SPDX-License-Identifier: MIT
#include "app/connect_windows.h"

#include "forms/dial_pad/MainUnit.h"
#include "forms/rubrica/InserisciUnit.h"
#include "forms/rubrica/RubricaUnit.h"
#include "forms/rubrica/recent_calls_window.h"
#include "phonebook/phonebook_document.h"

#include <QPushButton>

#include <string>
#include <vector>

namespace telvox {

// The dial pad gets its windows and document before any signal is connected. Each call adds the
// connections again, so calling it twice would double every call and every filed contact.
void ConnectWindows(TFormMain& formMain, TFormSetup* formSetup, TFormRubrica& formRubrica,
                    TFormInserisci& formInserisci, PhoneBookDocument& phoneBook)
{
    formMain.setWindows(formSetup, &formRubrica);
    formMain.setPhoneBookDocument(&phoneBook);
    QObject::connect(&formRubrica, &TFormRubrica::callRequested, &formMain, &TFormMain::callNumber);
    // Modal: the contacts are filed while it is open, nothing happens when it closes.
    QObject::connect(&formRubrica, &TFormRubrica::newContactRequested, &formInserisci, &TFormInserisci::exec);
    // The dialog is the lambda's context, so the link ends when the dialog is destroyed; until
    // then phoneBook must stay alive.
    QObject::connect(&formInserisci, &TFormInserisci::contactEntered, &formInserisci,
                     [&phoneBook](const std::vector<std::string>& lines) { phoneBook.addTypedContact(lines); });
}

void ConnectRecentCalls(TFormMain& formMain, TFormRubrica& formRubrica, TFormChiamate& formChiamate,
                        CallHistory& history)
{
    formMain.setCallHistory(&history);
    // Shows, raises and activates the window each time, so an already open list comes to the
    // front.
    QObject::connect(&formRubrica, &TFormRubrica::recentCallsRequested, &formChiamate, [&formChiamate] {
        formChiamate.show();
        formChiamate.raise();
        formChiamate.activateWindow();
    });
    QObject::connect(&formChiamate, &TFormChiamate::callRequested, &formMain, &TFormMain::callNumber);
    // A call placed while the list is open shows up in it.
    QObject::connect(formMain.callButton(), &QPushButton::clicked, &formChiamate, [&formChiamate] {
        // A hidden list is not refreshed on a call.
        if (formChiamate.isVisible())
            formChiamate.refresh();
    });
}

} // namespace telvox
