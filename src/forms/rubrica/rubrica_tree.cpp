// SPDX-License-Identifier: MIT
#include "forms/rubrica/rubrica_tree.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QStyledItemDelegate>

#include <vector>

// The view's own list of shown rows, so that a row inserted into an open
// branch is added to it instead of the list being built anew.
#include <QtWidgets/private/qtreeview_p.h>

namespace telvox {

namespace {

// Underlines the label under the pointer and draws it in the link colour.
class HotTrackDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_MouseOver) {
            option->font.setUnderline(true);
            if (!(option->state & QStyle::State_Selected))
                option->palette.setColor(QPalette::Text, QColor(0, 0, 255));
            option->state &= ~QStyle::State_MouseOver;
        }
    }
};

bool isEnter(const QEvent* event)
{
    if (!event || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

RubricaTree::RubricaTree(QWidget* parent) : QTreeView(parent)
{
    // The classic style draws the dotted branch lines and the boxed +/- signs.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(this);
        setStyle(classic);
    }
    setItemDelegate(new HotTrackDelegate(this));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIndentation(19);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(this, &QTreeView::collapsed, this, [this] { selectShownAncestor(); });
}

void RubricaTree::collapseEverything()
{
    collapseAll();
    selectShownAncestor();
}

void RubricaTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (!current.isValid() || m_quiet)
        return;
    if (m_buttonDown) {
        if (!m_branchesPending) {
            m_branchesPending = true;
            m_leftBehind = previous;
        }
        return;
    }
    changeBranches(current, previous);
}

void RubricaTree::changeBranches(const QModelIndex& current, const QModelIndex& previous)
{
    // Close the branch left behind, up to where it meets the new one.
    QSet<QModelIndex> path;
    for (QModelIndex i = current; i.isValid(); i = i.parent())
        path.insert(i);
    for (QModelIndex i = previous; i.isValid() && !path.contains(i); i = i.parent())
        collapse(i);
    expand(current);
}

void RubricaTree::changeBranchesAfterClick(const QPoint& pointer)
{
    m_branchesPending = false;
    const QModelIndex previous = m_leftBehind;
    m_leftBehind = QPersistentModelIndex();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int top = visualRect(current).top();
    changeBranches(current, previous);
    // A branch closed above moves the row up: scroll back by as much as the
    // list allows, so the row stays under the pointer, and keep it in view.
    const QRect row = visualRect(current);
    if (row.top() != top && row.height() > 0) {
        const int step = verticalScrollMode() == ScrollPerItem ? row.height() : 1;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + (row.top() - top) / step);
    }
    scrollTo(current);
    m_rowsMovedUnderPress = indexAt(pointer) != current;
}

void RubricaTree::selectShownAncestor()
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return;
    // The highest collapsed ancestor is the nearest node still shown.
    QModelIndex shown;
    for (QModelIndex up = selected.first().parent(); up.isValid(); up = up.parent()) {
        if (!isExpanded(up))
            shown = up;
    }
    if (shown.isValid())
        selectQuietly(shown);
}

void RubricaTree::selectQuietly(const QModelIndex& index)
{
    // The node that a collapse just closed stays closed.
    m_quiet = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_quiet = false;
}

bool RubricaTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Enter calls the selected entry; it never opens the label editor.
    if (isEnter(event))
        return false;
    return QTreeView::edit(index, trigger, event);
}

void RubricaTree::keyPressEvent(QKeyEvent* event)
{
    if (!event->text().isEmpty())
        Q_EMIT characterTyped(event->text());
    QTreeView::keyPressEvent(event);
}

void RubricaTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_pressIgnored = false;
    if (event->button() == Qt::LeftButton) {
        // The second press of a double click, after the first click moved
        // the rows: the user aimed at the row the first click selected.
        const QStyleHints* hints = QGuiApplication::styleHints();
        const bool secondOfDouble = m_rowsMovedUnderPress &&
                                    event->timestamp() - m_pressTime < quint64(hints->mouseDoubleClickInterval()) &&
                                    (pos - m_pressPos).manhattanLength() <= hints->mouseDoubleClickDistance();
        m_rowsMovedUnderPress = false;
        m_secondPressKept = secondOfDouble;
        m_pressPos = pos;
        m_pressTime = event->timestamp();
        if (secondOfDouble) {
            m_pressIgnored = true;
            event->accept();
            return;
        }
    }
    // A press on the empty area below the rows keeps the selection.
    if (!indexAt(pos).isValid()) {
        m_pressIgnored = true;
        event->accept();
        return;
    }
    m_buttonDown = true;
    QTreeView::mousePressEvent(event);
}

void RubricaTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (m_pressIgnored) {
        m_pressIgnored = false;
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
    m_buttonDown = false;
    if (m_branchesPending)
        changeBranchesAfterClick(event->position().toPoint());
}

void RubricaTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (m_secondPressKept) {
        // Not the row now under the pointer: the selected one is meant.
        m_secondPressKept = false;
        event->accept();
    } else {
        QTreeView::mouseDoubleClickEvent(event);
    }
    Q_EMIT doubleClickedAnywhere();
}

void RubricaTree::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (!insertIntoLayout(parent, start, end)) {
        QTreeView::rowsInserted(parent, start, end);
        return;
    }
    // QTreeView's own part, the layout, is done: only the base's remains.
    QAbstractItemView::rowsInserted(parent, start, end); // NOLINT(bugprone-parent-virtual-call)
}

// QTreeView lays out every shown row again after an insert into an open
// branch: with the whole book opened that is half a million rows for each
// contact added. The shown rows are a list in display order in which each
// row knows its parent's place and how many rows its branch shows, so new
// rows that are shown closed are put into it where they belong, and only
// their ancestors and their later siblings are told. Whatever this does not
// handle (hidden rows, a layout pending, new rows that are open) goes the
// ordinary way. False when nothing was done.
bool RubricaTree::insertIntoLayout(const QModelIndex& parent, int start, int end)
{
    auto* d = static_cast<QTreeViewPrivate*>(d_ptr.data());
    if (d->delayedPendingLayout || d->viewItems.isEmpty() || !parent.isValid() || parent.column() != 0 ||
        !d->hiddenIndexes.isEmpty() || !d->spanningIndexes.isEmpty() || d->isAnimating() || state() != NoState)
        return false;
    const int parentItem = d->viewIndex(parent);
    if (parentItem < 0 || !d->viewItems.at(parentItem).expanded)
        return false; // a closed or unseen branch costs the view nothing
    const int count = end - start + 1;
    const int rows = model()->rowCount(parent);
    const int shownBefore = rows - count;
    for (int row = start; row <= end; ++row) {
        if (d->isIndexExpanded(model()->index(row, 0, parent)))
            return false;
    }

    // The place of the first new row: after the branches of the siblings
    // before it, each of which must be the parent's.
    QTreeViewItem* items = d->viewItems.data();
    const int branchEnd = parentItem + 1 + static_cast<int>(items[parentItem].total);
    int pos = parentItem + 1;
    int previous = -1;
    for (int row = 0; row < start; ++row) {
        if (pos >= branchEnd || items[pos].parentItem != parentItem)
            return false;
        previous = pos;
        pos += 1 + static_cast<int>(items[pos].total);
    }
    // The later siblings, as the list has them before the insert.
    std::vector<int> later;
    later.reserve(static_cast<size_t>(shownBefore - start));
    for (int at = pos, row = start; row < shownBefore; ++row) {
        if (at >= branchEnd || items[at].parentItem != parentItem)
            return false;
        later.push_back(at);
        at += 1 + static_cast<int>(items[at].total);
    }

    d->insertViewItems(pos, count, QTreeViewItem());
    items = d->viewItems.data();
    const uint level = items[parentItem].level + 1;
    for (int i = 0; i < count; ++i) {
        QTreeViewItem& item = items[pos + i];
        item.index = model()->index(start + i, 0, parent);
        item.parentItem = parentItem;
        item.level = level;
        item.hasChildren = d->hasVisibleChildren(item.index);
        item.hasMoreSiblings = start + i < rows - 1;
    }
    if (previous >= 0)
        items[previous].hasMoreSiblings = true;
    for (int up = parentItem; up >= 0; up = items[up].parentItem)
        items[up].total += static_cast<uint>(count);
    items[parentItem].hasChildren = true;
    // The later siblings moved down by count rows; their indexes still name
    // their old rows.
    for (size_t i = 0; i < later.size(); ++i)
        items[later[i] + count].index = model()->index(end + 1 + static_cast<int>(i), 0, parent);

    updateGeometries();
    viewport()->update();
    return true;
}

void RubricaTree::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT popupRequested(event->globalPos());
    event->accept();
}

void RubricaTree::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    if (!model() || !selectionModel() || selectionModel()->hasSelection() || model()->rowCount() == 0)
        return;
    // Nothing selected: the node with the focus frame, else the first node
    // (the root), becomes the selection, so the commands have a node to act on.
    const QModelIndex framed = currentIndex();
    selectionModel()->setCurrentIndex(framed.isValid() ? framed : model()->index(0, 0),
                                      QItemSelectionModel::ClearAndSelect);
}

} // namespace telvox
