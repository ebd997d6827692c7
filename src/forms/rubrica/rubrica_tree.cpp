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
