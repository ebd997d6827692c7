// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QIcon;
class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;

namespace telvox {

// Gives a control its object name and its place (left, top, width, height)
// in its parent, as the windows are laid out in pixels.
template <typename W> W* place(W* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A flat 25 x 25 picture button without keyboard focus; its hint is also
// the name a screen reader speaks, as a picture has no text.
QToolButton* PlaceImageButton(QWidget* parent, const char* name, int left, int top, const QIcon& icon,
                              const QString& hint);

// The "Salva" and "Chiudi" buttons of a settings dialog, in a row of their
// own. Neither is a default button, so Enter in a field presses neither.
QHBoxLayout* SaveAndCloseButtons(QWidget* dialog, QPushButton*& salva, QPushButton*& chiudi);

// Enter (or keypad Enter) without modifiers on a focused, enabled push
// button presses it; true when it did.
bool PressFocusedButton(const QWidget* dialog, const QKeyEvent* event);

// Sets the widget's font (and so its children's) to the given pixel height.
void SetFontPixelSize(QWidget* widget, int pixels);

// Moves a top-level window so that its frame is centred on its screen.
void CenterOnScreen(QWidget* window);

// Narrows a label's font (horizontal stretch) until its text fits the label's
// fixed width, so a window laid out for a narrower font loses no text.
void FitLabelText(QLabel* label);

} // namespace telvox
