// SPDX-License-Identifier: MIT
#include "rubrica_tree.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>

namespace telvox {

namespace {

// Underlines the label under the pointer and draws it in the link colour.
class HotTrackDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The hover flag is cleared after use, so the style paints no hover highlight of its own: only
    // the underline and colour mark the row.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_MouseOver) {
            option->font.setUnderline(true);
            // A selected row keeps the selection's text colour.
            if (!(option->state & QStyle::State_Selected))
                option->palette.setColor(QPalette::Text, QColor(0, 0, 255));
            option->state &= ~QStyle::State_MouseOver;
        }
    }
};

// edit receives the key event that triggered it; Enter can arrive as a shortcut override as well
// as a key press.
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
        // Parented to the tree, the style is deleted with it; without it the default style stays.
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
    // Hover state on rows needs both mouse tracking and this attribute.
    viewport()->setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void RubricaTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // Close the branch left behind, up to where it meets the new one.
    QSet<QModelIndex> path;
    for (QModelIndex i = current; i.isValid(); i = i.parent())
        path.insert(i);
    // Example: from A/B/C to A/D the path is {A/D, A}; C and then B are collapsed, the walk stops
    // at A, and A/D is opened.
    for (QModelIndex i = previous; i.isValid() && !path.contains(i); i = i.parent())
        collapse(i);
    expand(current);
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
    // Accepting the right press without the base handler keeps the selection where it was;
    // contextMenuEvent still opens the menu.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void RubricaTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void RubricaTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a left double click reaches the base handler and the signal.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
    Q_EMIT doubleClickedAnywhere();
}

void RubricaTree::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT popupRequested(event->globalPos());
    event->accept();
}

} // namespace telvox
