// SPDX-License-Identifier: MIT
#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <QTreeView>

class QPoint;

namespace telvox {

// The phone book's tree view, with the habits of a classic tree control:
// branch lines, the label under the pointer underlined (hot tracking), only
// the selected branch kept open (selecting a node opens it and closes the
// branch left behind), and right clicks that open the pop-up menu without
// moving the selection. Commands act on the selected node, so the selection
// is always a node the user sees: a click selects the row pressed, a click
// on the empty area keeps the selection, a collapse that hides the selected
// node selects the nearest node still shown, and the tree taking the focus
// with nothing selected selects the node with the focus frame.
class RubricaTree : public QTreeView
{
    Q_OBJECT

public:
    explicit RubricaTree(QWidget* parent = nullptr);

    // Collapses every node; only the root stays shown, and selected.
    void collapseEverything();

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
    void focusInEvent(QFocusEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    bool insertIntoLayout(const QModelIndex& parent, int start, int end);
    void changeBranches(const QModelIndex& current, const QModelIndex& previous);
    void changeBranchesAfterClick(const QPoint& pointer);
    void selectShownAncestor();
    void selectQuietly(const QModelIndex& index);

    // While a button is down the selection settles first; the branches open
    // and close at the release, so no row moves under a pressing pointer.
    bool m_buttonDown = false;
    bool m_branchesPending = false;
    QPersistentModelIndex m_leftBehind; // the node selected before the click
    // A press on no row is ignored, with its release.
    bool m_pressIgnored = false;
    // The last left press, and whether the rows moved under it: the second
    // press of a double click there belongs to the row the first one chose.
    QPoint m_pressPos;
    quint64 m_pressTime = 0;
    bool m_rowsMovedUnderPress = false;
    bool m_secondPressKept = false;
    // Selecting without opening the node (a collapse moving the selection).
    bool m_quiet = false;
};

} // namespace telvox
