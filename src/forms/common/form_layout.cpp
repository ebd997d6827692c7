// SPDX-License-Identifier: MIT
#include "forms/common/form_layout.h"

#include "forms/common/images.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace telvox {

QToolButton* PlaceImageButton(QWidget* parent, const char* name, int left, int top, const QIcon& icon,
                              const QString& hint)
{
    // The size is fixed at 25 x 25 whatever the icon; the 20 x 20 icon leaves a small margin
    // inside it.
    auto* button = place(new QToolButton(parent), name, left, top, 25, 25);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

QHBoxLayout* SaveAndCloseButtons(QWidget* dialog, QPushButton*& salva, QPushButton*& chiudi)
{
    // Both buttons are parented to the dialog, but the row layout has no parent, so the caller
    // must add it to a layout.
    salva = new QPushButton(images::save(), QStringLiteral("Salva"), dialog);
    salva->setObjectName(QStringLiteral("Salva"));
    chiudi = new QPushButton(images::tick(), QStringLiteral("Chiudi"), dialog);
    chiudi->setObjectName(QStringLiteral("Chiudi"));
    salva->setAutoDefault(false);
    chiudi->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    // The leading stretch pushes both buttons to the right edge, with Salva left of Chiudi.
    row->addStretch();
    row->addWidget(salva);
    row->addWidget(chiudi);
    return row;
}

bool PressFocusedButton(const QWidget* dialog, const QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QPushButton*>(dialog->focusWidget());
    // The keypad flag is masked out, so keypad Enter counts but Shift+Enter or Ctrl+Enter does
    // not. Any false result leaves the key to the caller.
    if (!enter || !button || !button->isEnabled() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    button->click();
    return true;
}

void SetFontPixelSize(QWidget* widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

void CenterOnScreen(QWidget* window)
{
    // A window not yet on a screen falls back to the primary screen; with no screen at all it
    // stays where it is.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // The frame, title bar included, is centred rather than the client area.
    frame.moveCenter(screen->geometry().center());
    window->move(frame.topLeft());
}

void FitLabelText(QLabel* label)
{
    QFont font = label->font();
    const int needed = QFontMetrics(font).horizontalAdvance(label->text());
    const int available = label->width();
    // Empty text measures 0 and is left alone.
    if (needed <= available || needed == 0)
        return;
    // Stretch is a percentage; never squeeze below two thirds, where text
    // stops being readable.
    for (int stretch = std::max(67, 100 * available / needed); stretch >= 67; --stretch) {
        // The loop starts at the linear guess: needed 150 and available 120 give 80, then it steps
        // down by one until the text fits.
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= available)
            break;
    }
    // The font is set even when 67 still does not fit, so the text may then overflow.
    label->setFont(font);
}

} // namespace telvox
