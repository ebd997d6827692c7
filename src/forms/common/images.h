// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace telvox::images {

// The 13 images of the phone book tree, 16 x 16, index 0..12.
QIcon treeImage(int index);

// Dial pad and settings dialog pictures; each icon also holds a greyed
// variant for its disabled state.
QIcon telephone();      // ringing red telephone
QIcon book();           // open book
QIcon tools();          // tools
QIcon help();           // yellow sign with a red question mark
QIcon tick();           // red tick
QIcon save();           // sheet, red arrow and diskette
QPixmap setupPicture(); // globe with a hammer and a wrench, 48 x 48

// Tool bar picture of the phone book window, by the button's object name
// ("BTN_Aggiungi", "SpeedButton1", ... "BTN_Espandi").
QIcon toolbarImage(const QString& buttonName);

// The application's window icon.
QIcon appIcon();

// Starts drawing the window icon's pictures on a worker thread, so that they
// are ready when the first window is made (the window system takes every
// size of it at once). Call once the application object exists, before the
// first appIcon(); without it the icon draws them itself.
void StartDrawingAppIcon();

} // namespace telvox::images
