// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTreeView>

class QPoint;

namespace telvox {

// The phone book's tree view, with the habits of a classic tree control:
// branch lines, the label under the pointer underlined (hot tracking), only
// the selected branch kept open (selecting a node opens it and closes the
// branch left behind), and right clicks that open the pop-up menu without
// moving the selection.
class RubricaTree : public QTreeView
{
    Q_OBJECT

public:
    explicit RubricaTree(QWidget* parent = nullptr);

Q_SIGNALS:
    // A double click anywhere in the tree, after the tree's own handling.
    void doubleClickedAnywhere();
    // A character typed while the tree has the focus, before the tree's own
    // handling of the same key.
    void characterTyped(const QString& text);
    // The pop-up menu is wanted at this global position.
    void popupRequested(const QPoint& globalPos);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace telvox
