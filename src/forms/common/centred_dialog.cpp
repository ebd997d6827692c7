// SPDX-License-Identifier: MIT
#include "forms/common/centred_dialog.h"

#include "forms/common/form_layout.h"

namespace telvox {

void CentredDialog::showEvent(QShowEvent* event)
{
    // m_shownOnce is never cleared, so hiding and showing again does not re-centre the dialog.
    if (!m_shownOnce) {
        m_shownOnce = true;
        CenterOnScreen(this);
    }
    QDialog::showEvent(event);
}

} // namespace telvox
