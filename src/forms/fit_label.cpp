// SPDX-License-Identifier: MIT
#include "fit_label.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace telvox {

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
