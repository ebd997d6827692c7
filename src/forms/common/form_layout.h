// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class QIcon;
class QLabel;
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

// Sets the widget's font (and so its children's) to the given pixel height.
void SetFontPixelSize(QWidget* widget, int pixels);

// Moves a top-level window so that its frame is centred on its screen.
void CenterOnScreen(QWidget* window);

// Narrows a label's font (horizontal stretch) until its text fits the label's
// fixed width, so a window laid out for a narrower font loses no text.
void FitLabelText(QLabel* label);

} // namespace telvox
