// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/text/contact_text.h"
#include "phonebook/tree/phonebook.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace telvox {

// Shows the phone book tree to a QTreeView: one column, the node's text and
// its image. The tree itself lives in PhoneBook; this only translates, and
// follows every change the book reports.
class PhoneBookModel : public QAbstractItemModel, public PhoneBookListener
{
    Q_OBJECT

public:
    // Runs when the user commits an in-place edit and files the new text in
    // the node; without one, the node simply takes the text.
    using EditHandler = std::function<void(Node* node, const std::string& text)>;

    explicit PhoneBookModel(PhoneBook& book, QObject* parent = nullptr);
    ~PhoneBookModel() override;

    void setEditHandler(EditHandler handler) { m_onEdited = std::move(handler); }

    QModelIndex indexFor(const Node* node) const;
    static Node* nodeFor(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // PhoneBookListener
    void nodesAboutToBeInserted(Node* parent, int first, int last) override;
    void nodesInserted() override;
    void nodesAboutToBeRemoved(Node* parent, int first, int last) override;
    void nodesRemoved() override;
    void childrenAboutToBeSorted(Node* parent) override;
    void childrenSorted(Node* parent) override;
    void nodeChanged(Node* node) override;
    void batchStarted() override;
    void batchEnded() override;

private:
    PhoneBook& m_book;
    EditHandler m_onEdited;
    std::array<QIcon, ImageCount> m_icons;
    // Persistent indexes of the children being sorted, with their nodes.
    std::vector<std::pair<QModelIndex, const Node*>> m_sorting;
};

} // namespace telvox
