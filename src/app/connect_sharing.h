// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <chrono>

namespace telvox {

class Prompter;
class TFormMain;
class TFormRubrica;

namespace sharing {
class SharedBook;
}

// How long Telvox waits at exit for the last sync, each of the running one
// and the final one.
inline constexpr std::chrono::seconds kExitSyncDeadline{15};

// Links the shared phone book to the windows: its dialog from the phone book
// window's menu, a sync when that window opens and every few minutes while
// it is open, the last sync's time in its status bar, and one more sync
// when the dial pad closes (before the book is saved).
void ConnectSharing(TFormMain& formMain, TFormRubrica& formRubrica, sharing::SharedBook& book, Prompter& prompter);

} // namespace telvox
