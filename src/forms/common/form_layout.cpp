// SPDX-License-Identifier: MIT
#include "forms/common/form_layout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace telvox {

void SetFontPixelSize(QWidget* widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

void CenterOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window->move(frame.topLeft());
}

void FitLabelText(QLabel* label)
{
    QFont font = label->font();
    const int needed = QFontMetrics(font).horizontalAdvance(label->text());
    const int available = label->width();
    if (needed <= available || needed == 0)
        return;
    // Stretch is a percentage; never squeeze below two thirds, where text
    // stops being readable.
    for (int stretch = std::max(67, 100 * available / needed); stretch >= 67; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= available)
            break;
    }
    label->setFont(font);
}

} // namespace telvox
