// SPDX-License-Identifier: MIT
#include "platform/linux/input_box.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace telvox {

// Each child is created with the dialog as its parent, so Qt deletes them with it; the members
// only keep pointers for the accessors.
InputBox::InputBox(const QString& caption, const QString& prompt, const QString& value, QWidget* parent)
    : QDialog(parent), m_prompt(new QLabel(prompt, this)), m_edit(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)), m_cancel(new QPushButton(QStringLiteral("Annulla"), this))
{
    setWindowTitle(caption);
    setModal(true);
    setObjectName(QStringLiteral("InputBox"));
    m_edit->setObjectName(QStringLiteral("InputBoxEdit"));
    // The limit is on typing: a longer starting value is shown whole, since
    // QLineEdit would otherwise cut it and OK would hand back the cut text.
    m_edit->setMaxLength(std::max<int>(kMaxLength, int(value.size())));
    m_edit->setText(value);
    // All of the starting value is selected, so the first key typed replaces it instead of adding
    // to it.
    m_edit->selectAll();
    m_prompt->setBuddy(m_edit);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    // Enter presses OK; Escape goes through QDialog's reject(), like the "Annulla" button.
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    // The size is settled here, before the centring below reads geometry(); centring earlier would
    // use the unlaid-out size.
    adjustSize();
    m_edit->setFocus();

    // Without a primary screen the dialog keeps wherever Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

QString InputBox::value() const
{
    // The current text whether the box was accepted or not; only the result of exec() tells the
    // two apart.
    return m_edit->text();
}

} // namespace telvox
