// SPDX-License-Identifier: MIT
#include "forms/common/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace telvox {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), m_buttons(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Each button's id is its position in items, so checkedId() and setItemIndex() use the
        // same index.
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
    // The first item starts selected. With no items, count - 1 is -1, so 0 clamps to -1 and
    // nothing is checked.
    setItemIndex(0);
}

int RadioGroup::itemIndex() const
{
    // checkedId() gives -1 when no button is checked.
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    const int count = static_cast<int>(m_buttons->buttons().size());
    // With two items, 5 becomes 1 and -3 becomes -1.
    index = std::clamp(index, -1, count - 1);
    if (index < 0) {
        // An exclusive group refuses to uncheck its last checked button.
        m_buttons->setExclusive(false);
        for (QAbstractButton* button : m_buttons->buttons())
            button->setChecked(false);
        // Exclusivity is restored so later clicks still keep a single selection.
        m_buttons->setExclusive(true);
        return;
    }
    m_buttons->button(index)->setChecked(true);
}

} // namespace telvox
