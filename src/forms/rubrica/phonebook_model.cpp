// SPDX-License-Identifier: MIT
#include "forms/rubrica/phonebook_model.h"

#include "forms/common/images.h"

namespace telvox {

PhoneBookModel::PhoneBookModel(PhoneBook& book, QObject* parent) : QAbstractItemModel(parent), m_book(book)
{
    for (int i = 0; i < ImageCount; ++i)
        m_icons[static_cast<size_t>(i)] = images::treeImage(i);
    // Registering as the book's listener is what makes every later insert, removal, sort, edit and
    // batch in the book reach the views through the methods below.
    m_book.setListener(this);
}

PhoneBookModel::~PhoneBookModel()
{
    // Unregistering keeps the book from calling back into a model that no longer exists.
    m_book.setListener(nullptr);
}

QModelIndex PhoneBookModel::indexFor(const Node* node) const
{
    if (!node)
        return {};
    // The index carries the node itself as its internal pointer, and row() gives its position
    // under its parent, so nodeFor turns an index back into a node without any lookup.
    return createIndex(node->row(), 0, const_cast<Node*>(node));
}

Node* PhoneBookModel::nodeFor(const QModelIndex& index)
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex PhoneBookModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? indexFor(m_book.root()) : QModelIndex();
    const Node* node = nodeFor(parent);
    // A parent index that is valid always carries a node. Rows past the node's children get an
    // invalid index rather than a read out of range.
    if (parent.column() != 0 || row >= node->childCount())
        return {};
    return createIndex(row, 0, node->child(row));
}

QModelIndex PhoneBookModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeFor(child);
    // A node without a parent gets an invalid index from indexFor, which puts it at the top level.
    return node ? indexFor(node->parent()) : QModelIndex();
}

int PhoneBookModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1; // the root "Rubrica"
    if (parent.column() != 0)
        return 0;
    return nodeFor(parent)->childCount();
}

int PhoneBookModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool PhoneBookModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant PhoneBookModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeFor(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const std::string_view text = node->text();
        // An empty string_view may hold a null data(), so an empty literal is passed instead.
        return QString::fromUtf8(text.empty() ? "" : text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::DecorationRole:
        // An image number outside the icon array gives no icon rather than a read past its end.
        if (node->image() >= 0 && node->image() < ImageCount)
            return m_icons[static_cast<size_t>(node->image())];
        return {};
    default:
        return {};
    }
}

bool PhoneBookModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Node* node = nodeFor(index);
    if (!node || role != Qt::EditRole)
        return false;
    // The label takes the text exactly as typed: no trimming, no re-sort.
    std::string text = value.toString().toStdString();
    // With a handler set, what the node finally holds is the handler's choice; the edit is
    // reported as accepted either way.
    if (m_onEdited)
        m_onEdited(node, text); // the handler files the text
    else
        m_book.setText(node, text);
    return true;
}

Qt::ItemFlags PhoneBookModel::flags(const QModelIndex& index) const
{
    const Node* node = nodeFor(index);
    if (!node)
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    // An information line never has children: the view then keeps no
    // expanded state for it, which after "Espandi" would be one persistent
    // index per line for every insert to update and every layout to look up.
    return node->level() == LevelInfo ? flags | Qt::ItemNeverHasChildren : flags;
}

void PhoneBookModel::nodesAboutToBeInserted(Node* parent, int first, int last)
{
    // Each begin is paired with the end the book sends once the change is done. The parent index
    // is built from the tree before the change, while its rows still match what the view holds.
    beginInsertRows(indexFor(parent), first, last);
}

void PhoneBookModel::nodesInserted()
{
    endInsertRows();
}

void PhoneBookModel::nodesAboutToBeRemoved(Node* parent, int first, int last)
{
    beginRemoveRows(indexFor(parent), first, last);
}

void PhoneBookModel::nodesRemoved()
{
    endRemoveRows();
}

void PhoneBookModel::childrenAboutToBeSorted(Node* parent)
{
    const QList<QPersistentModelIndex> parents{indexFor(parent)};
    // VerticalSortHint tells the views that only the order of rows under this parent changes.
    Q_EMIT layoutAboutToBeChanged(parents, VerticalSortHint);
    // Only the sorted children change rows; their descendants keep theirs.
    m_sorting.clear();
    // Each persistent index the views hold (current item, selection, expanded rows) is saved
    // together with its node. For example, if B at row 0 and A at row 1 are sorted, B's saved
    // index is later moved to indexFor(B), which is row 1.
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex& index : persistent) {
        const Node* node = nodeFor(index);
        if (node && node->parent() == parent)
            m_sorting.emplace_back(index, node);
    }
}

void PhoneBookModel::childrenSorted(Node* parent)
{
    QModelIndexList from;
    QModelIndexList to;
    from.reserve(static_cast<qsizetype>(m_sorting.size()));
    to.reserve(static_cast<qsizetype>(m_sorting.size()));
    for (const auto& [index, node] : m_sorting) {
        from.append(index);
        to.append(indexFor(node));
    }
    m_sorting.clear();
    // The saved indexes are moved to their nodes' new rows before layoutChanged, so views that
    // read them on that signal see the sorted positions.
    changePersistentIndexList(from, to);
    const QList<QPersistentModelIndex> parents{indexFor(parent)};
    Q_EMIT layoutChanged(parents, VerticalSortHint);
}

void PhoneBookModel::nodeChanged(Node* node)
{
    const QModelIndex index = indexFor(node);
    // One column, so the changed range is a single cell.
    Q_EMIT dataChanged(index, index);
}

void PhoneBookModel::batchStarted()
{
    // A batch becomes a full reset: views drop every index, selection and expanded row, and
    // rebuild from the book at batchEnded.
    beginResetModel();
}

void PhoneBookModel::batchEnded()
{
    endResetModel();
}

} // namespace telvox
