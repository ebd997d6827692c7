// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace telvox {

// A dialog centred on the screen the first time it is shown; later shows
// keep the place where the user left it.
class CentredDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shownOnce = false;
};

} // namespace telvox
