// SPDX-License-Identifier: MIT
#pragma once

namespace telvox {

class CallHistory;
class PhoneBookDocument;
class TFormChiamate;
class TFormInserisci;
class TFormMain;
class TFormRubrica;
class TFormSetup;

// Links the four windows and the phone book they share, once all exist. The
// dial pad reads the settings dialog, and shows, docks and saves the phone
// book; a number the phone book window asks to dial goes to the dial pad,
// which calls it; the phone book window's new-contact command opens the
// new-contact dialog, whose contacts are filed in the phone book. Without a
// settings dialog (null) the dial pad calls with its defaults.
void ConnectWindows(TFormMain& formMain, TFormSetup* formSetup, TFormRubrica& formRubrica,
                    TFormInserisci& formInserisci, PhoneBookDocument& phoneBook);

// Links the recent calls: the dial pad keeps each call in the history, the
// phone book window's "Chiamate recenti" shows the window, whose numbers go
// to the dial pad to be called again.
void ConnectRecentCalls(TFormMain& formMain, TFormRubrica& formRubrica, TFormChiamate& formChiamate,
                        CallHistory& history);

} // namespace telvox
