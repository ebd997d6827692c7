// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace telvox {

// A small modal box asking for one line of text: a prompt, an edit field that
// starts with the given value all selected and takes at most 255 characters,
// OK (the default button) and "Annulla" (also Escape). Centred on the screen.
class InputBox : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 255;

    InputBox(const QString& caption, const QString& prompt, const QString& value, QWidget* parent = nullptr);

    QString value() const;

    QLabel* promptLabel() const { return m_prompt; }
    QLineEdit* edit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace telvox
