// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace telvox {

// A captioned group of radio buttons with one selected index, or -1 for none.
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    // Out-of-range indices are clamped to -1 .. count - 1; -1 selects none.
    void setItemIndex(int index);

private:
    QButtonGroup* m_buttons;
};

} // namespace telvox
