// SPDX-License-Identifier: MIT
#include "phonebook/tree/phonebook.h"

#include "phonebook/text/contact_line.h"
#include "phonebook/text/contact_text.h"
#include "phonebook/text/text.h"
#include "phonebook/tree/child_index.h"
#include "phonebook/tree/collation.h"
#include "phonebook/tree/node_pool.h"
#include "phonebook/tree/text_arena.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

namespace telvox {

namespace {

constexpr int kGroupCount = 27;
// Parents with fewer children than this are searched by a plain scan; larger
// ones (the letter groups, big families) get a hash index.
constexpr size_t kIndexThreshold = 8;

// Looks strings up by std::string_view, without a copy.
struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

} // namespace

struct PhoneBook::Impl
{
    TextArena texts;
    NodePool pool;
    Node* root = nullptr;
    PhoneBookListener* listener = nullptr;
    int batchDepth = 0;
    std::vector<Node*> touched; // parents to sort when the batch ends
    std::unordered_map<const Node*, ChildIndex> indexes;
    // The fields and information lines of the contact line being filed,
    // kept so that their room serves the next line too.
    std::array<std::string, kContactFields> fields;
    std::vector<Node*> lineInfos;
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> nameImages;            // during a batch
    std::unordered_map<std::string, QCollatorSortKey, TextHash, std::equal_to<>> nameKeys; // while a batch ends

    bool notifying() const { return listener != nullptr && batchDepth == 0; }

    ~Impl()
    {
        if (root != nullptr)
            pool.destroy(root);
    }

    Node* makeNode(std::string_view text, int image, int level)
    {
        Node* node = pool.make();
        node->setText(texts.store(text));
        node->m_image = static_cast<int16_t>(image);
        node->m_level = static_cast<uint8_t>(level);
        return node;
    }

    // Puts child at row without telling anybody.
    static Node* attachAt(Node* parent, Node* child, int row)
    {
        Node* raw = child;
        raw->m_parent = parent;
        parent->insertChild(static_cast<size_t>(row), child);
        for (size_t i = static_cast<size_t>(row); i < parent->m_childCount; ++i)
            parent->m_links[i]->m_row = static_cast<int>(i);
        return raw;
    }

    Node* insertNotified(Node* parent, Node* child, int row)
    {
        const bool notify = notifying();
        if (notify)
            listener->nodesAboutToBeInserted(parent, row, row);
        Node* raw = attachAt(parent, child, row);
        if (notify)
            listener->nodesInserted();
        return raw;
    }

    Node* scanLast(const Node* parent, std::string_view text) const
    {
        const ChildList children = parent->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (EqualIgnoringAsciiCase((*it)->text(), text))
                return *it;
        }
        return nullptr;
    }

    ChildIndex& indexOf(const Node* parent)
    {
        auto found = indexes.find(parent);
        if (found != indexes.end())
            return found->second;
        ChildIndex& index = indexes.try_emplace(parent, parent->m_childCount).first->second;
        for (Node* child : parent->children())
            index.add(child);
        return index;
    }

    // The child whose text equals text with a-z upper-cased; the last in
    // order when several do.
    Node* findChild(const Node* parent, std::string_view text)
    {
        const ChildList children = parent->children();
        // A family's lines follow each other in a file: the child filed last
        // is the likely one, and when it matches it is the last that does.
        if (!children.empty() && EqualIgnoringAsciiCase(children.back()->text(), text))
            return children.back();
        // Only removals shrink a parent, and they drop its index: a small
        // parent never has one.
        if (children.size() < kIndexThreshold)
            return scanLast(parent, text);
        Node* one = nullptr;
        switch (indexOf(parent).find(text, one)) {
        case ChildIndex::Match::None:
            return nullptr;
        case ChildIndex::Match::One:
            return one;
        case ChildIndex::Match::Several:
            break;
        }
        return scanLast(parent, text);
    }

    void noteNewChild(const Node* parent, Node* child)
    {
        if (parent->m_childCount <= kIndexThreshold)
            return; // too small to have had an index before this child
        auto found = indexes.find(parent);
        if (found != indexes.end())
            found->second.add(child);
    }

    void dropIndex(const Node* parent) { indexes.erase(parent); }

    // Forgets everything kept about a subtree that is about to go.
    void forget(Node* node)
    {
        indexes.erase(node);
        if (node->m_sortPending) {
            node->m_sortPending = false;
            touched.erase(std::remove(touched.begin(), touched.end(), node), touched.end());
        }
        for (Node* child : node->children()) {
            if (child->m_level < LevelInfo)
                forget(child);
        }
    }

    QCollatorSortKey keyOf(const Node* node, bool cached)
    {
        const std::string_view text = node->text();
        if (!cached)
            return Collation::instance().key(text);
        auto found = nameKeys.find(text);
        if (found == nameKeys.end())
            found = nameKeys.emplace(text, Collation::instance().key(text)).first;
        return found->second;
    }

    // Stable sort of the direct children in collation order, so siblings
    // that compare equal keep the order they had.
    void sortChildren(Node* parent, bool notify, bool cacheNames = false)
    {
        parent->m_unsorted = false;
        parent->m_sortPending = false;
        const size_t count = parent->m_childCount;
        if (count < 2)
            return;
        // First names repeat across families: their keys are worth caching.
        const bool cached = cacheNames && parent->m_level == LevelSurname;
        std::vector<QCollatorSortKey> keys;
        keys.reserve(count);
        for (const Node* child : parent->children())
            keys.push_back(keyOf(child, cached));
        bool inOrder = true;
        for (size_t i = 1; i < count && inOrder; ++i)
            inOrder = Collation::compareKeys(keys[i - 1], keys[i]) <= 0;
        if (inOrder)
            return;
        std::vector<size_t> order(count);
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&keys](size_t a, size_t b) { return Collation::compareKeys(keys[a], keys[b]) < 0; });
        if (notify)
            listener->childrenAboutToBeSorted(parent);
        const ChildList children = parent->children();
        const std::vector<ChildLink> before(children.begin(), children.end());
        for (size_t i = 0; i < count; ++i) {
            parent->link(i) = before[order[i]];
            parent->link(i)->m_row = static_cast<int>(i);
        }
        if (notify)
            listener->childrenSorted(parent);
    }

    // The row a new child with text belongs at in a sorted parent: after
    // every sibling that does not sort after it, as a stable sort puts it.
    static int sortedRow(const Node* parent, std::string_view text)
    {
        const Collation& collation = Collation::instance();
        const QCollatorSortKey key = collation.key(text);
        size_t low = 0;
        size_t high = parent->m_childCount;
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            if (Collation::compareKeys(collation.key(parent->m_links[mid]->text()), key) <= 0)
                low = mid + 1;
            else
                high = mid;
        }
        return static_cast<int>(low);
    }

    void markForSort(Node* parent)
    {
        if (!parent->m_sortPending) {
            parent->m_sortPending = true;
            touched.push_back(parent);
        }
    }

    // Files a new surname or first name among the sorted children of parent.
    Node* fileChild(Node* parent, Node* child)
    {
        Node* raw = nullptr;
        const int count = static_cast<int>(parent->m_childCount);
        if (batchDepth > 0) {
            raw = attachAt(parent, child, count);
            markForSort(parent);
        } else if (parent->m_unsorted) {
            raw = insertNotified(parent, child, count);
            sortChildren(parent, notifying());
        } else {
            const int row = sortedRow(parent, child->text());
            raw = insertNotified(parent, child, row);
        }
        noteNewChild(parent, raw);
        return raw;
    }

    // After a label edit: does node still stand in order among its siblings?
    static void checkOrder(Node* node)
    {
        if (node->m_level != LevelSurname && node->m_level != LevelFirstName)
            return;
        Node* parent = node->m_parent;
        if (parent == nullptr || parent->m_unsorted)
            return;
        const Collation& collation = Collation::instance();
        const int row = node->m_row;
        const ChildList siblings = parent->children();
        const bool afterPrevious =
            row > 0 && collation.compare(siblings[static_cast<size_t>(row) - 1]->text(), node->text()) > 0;
        const bool beforeNext = static_cast<size_t>(row) + 1 < siblings.size() &&
                                collation.compare(node->text(), siblings[static_cast<size_t>(row) + 1]->text()) > 0;
        if (afterPrevious || beforeNext)
            parent->m_unsorted = true;
    }

    int nameImage(const std::string& text)
    {
        if (batchDepth == 0)
            return NameImageIndex(text);
        auto found = nameImages.find(text);
        if (found == nameImages.end())
            found = nameImages.emplace(text, NameImageIndex(text)).first;
        return found->second;
    }

    // The information lines of one contact line, blank fields skipped and
    // e-mail addresses in their normal form.
    void makeInfoNodes()
    {
        lineInfos.clear();
        for (size_t i = 2; i < fields.size(); ++i) {
            std::string& text = fields[i];
            if (IsBlank(text))
                continue;
            const int image = NormaliseInfoText(text);
            lineInfos.push_back(makeNode(text, image, LevelInfo));
        }
    }

    // The group a surname files under, from its first character: A-Z in
    // either case, else "?". Only the file's own "?" marker is removed, so
    // "Élodie" or "1Rossi" keep their first character. Null when the user
    // has edited the group's label: it then takes no contacts.
    Node* groupFor(std::string& surname) const
    {
        int position = 0;
        char key = '?';
        if (!surname.empty()) {
            const char first = AsciiUpper(surname[0]);
            if (first >= 'A' && first <= 'Z') {
                position = first - 'A' + 1;
                key = first;
            } else if (first == '?') {
                surname.erase(0, 1);
            }
        }
        Node* group = root->child(position);
        if (group->text() != std::string_view(&key, 1))
            return nullptr;
        return group;
    }

    // A new first-name node holding the information lines.
    Node* newContact(const std::string& firstName, const std::vector<Node*>& infos)
    {
        const int image = nameImage(firstName);
        Node* contact = makeNode(firstName, image, LevelFirstName);
        for (size_t i = 0; i < infos.size(); ++i)
            attachAt(contact, infos[i], static_cast<int>(i));
        return contact;
    }

    // Information lines merged into an existing contact, after its own.
    void appendInfoLines(Node* contact, const std::vector<Node*>& infos)
    {
        if (infos.empty())
            return;
        const int first = contact->childCount();
        const int last = first + static_cast<int>(infos.size()) - 1;
        const bool notify = notifying();
        if (notify)
            listener->nodesAboutToBeInserted(contact, first, last);
        for (size_t i = 0; i < infos.size(); ++i)
            attachAt(contact, infos[i], first + static_cast<int>(i));
        if (notify)
            listener->nodesInserted();
    }

    // Every contact filed sorts its group's surnames again; that only
    // changes anything when a label edit left them out of order.
    void resortIfOutOfOrder(Node* group)
    {
        if (!group->m_unsorted)
            return;
        if (batchDepth > 0)
            markForSort(group);
        else
            sortChildren(group, notifying());
    }
};

PhoneBook::PhoneBook() : d(std::make_unique<Impl>())
{
    d->root = d->makeNode("Rubrica", ImgRoot, LevelRoot);
    for (int i = 0; i < kGroupCount; ++i) {
        const char letter = i == 0 ? '?' : static_cast<char>('A' + i - 1);
        Impl::attachAt(d->root, d->makeNode(std::string_view(&letter, 1), ImgGroup, LevelGroup), i);
    }
}

PhoneBook::~PhoneBook() = default;

Node* PhoneBook::root() const
{
    return d->root;
}

Node* PhoneBook::group(int position) const
{
    return d->root->child(position);
}

void PhoneBook::setListener(PhoneBookListener* listener)
{
    d->listener = listener;
}

bool PhoneBook::addContactLine(std::string_view line)
{
    return addContact(line).merged;
}

PhoneBook::AddResult PhoneBook::addContact(std::string_view line)
{
    AddResult result;
    auto& fields = d->fields;
    SplitContactLine(line, fields);
    std::string& surname = fields[0];
    std::string& firstName = fields[1];

    Node* group = d->groupFor(surname);
    if (group == nullptr)
        return result;
    result.filed = true;

    if (IsBlank(surname))
        surname.assign(1, '?');
    if (IsBlank(firstName))
        firstName.assign(1, '?');

    d->makeInfoNodes();
    const std::vector<Node*>& infos = d->lineInfos;
    result.infoLinesAdded = static_cast<int>(infos.size());

    Node* surnameNode = d->findChild(group, surname);
    if (surnameNode == nullptr) {
        Node* newSurname = d->makeNode(surname, ImgPerson, LevelSurname);
        result.contact = Impl::attachAt(newSurname, d->newContact(firstName, infos), 0);
        d->fileChild(group, newSurname);
        return result;
    }

    Node* firstNode = d->findChild(surnameNode, firstName);
    if (firstNode == nullptr) {
        result.contact = d->fileChild(surnameNode, d->newContact(firstName, infos));
    } else {
        result.merged = true;
        result.contact = firstNode;
        d->appendInfoLines(firstNode, infos);
    }
    d->resortIfOutOfOrder(group);
    return result;
}

void PhoneBook::beginBatch()
{
    if (d->batchDepth++ == 0 && d->listener != nullptr)
        d->listener->batchStarted();
}

void PhoneBook::endBatch()
{
    if (d->batchDepth == 0 || --d->batchDepth > 0)
        return;
    // The look-ups of a large batch are worth little afterwards against
    // their memory; the next contact filed builds the one it needs. They go
    // before the sort, which needs memory of its own.
    d->indexes.clear();
    d->nameImages.clear();
    // One sort per touched parent, with the keys computed once per node.
    for (Node* parent : d->touched)
        d->sortChildren(parent, false, true);
    d->touched.clear();
    d->nameKeys.clear();
    if (d->listener != nullptr)
        d->listener->batchEnded();
}

bool PhoneBook::inBatch() const
{
    return d->batchDepth > 0;
}

void PhoneBook::setText(Node* node, std::string_view text)
{
    if (node == nullptr)
        return;
    node->setText(d->texts.store(text));
    if (node->m_parent != nullptr) {
        d->dropIndex(node->m_parent);
        Impl::checkOrder(node);
    }
    if (d->notifying())
        d->listener->nodeChanged(node);
}

void PhoneBook::setImage(Node* node, int image)
{
    if (node == nullptr)
        return;
    node->m_image = static_cast<int16_t>(image);
    if (d->notifying())
        d->listener->nodeChanged(node);
}

Node* PhoneBook::appendChild(Node* parent, std::string_view text, int image)
{
    if (parent == nullptr)
        return nullptr;
    Node* child = d->makeNode(text, image, parent->m_level + 1);
    Node* raw = d->insertNotified(parent, child, parent->childCount());
    d->noteNewChild(parent, raw);
    Impl::checkOrder(raw);
    return raw;
}

void PhoneBook::remove(Node* node)
{
    if (node == nullptr || node->m_parent == nullptr || node->m_level < LevelSurname)
        return;
    Node* parent = node->m_parent;
    const int row = node->m_row;
    const bool notify = d->notifying();
    if (notify)
        d->listener->nodesAboutToBeRemoved(parent, row, row);
    d->forget(node);
    d->dropIndex(parent);
    parent->eraseChild(static_cast<size_t>(row));
    d->pool.release(node);
    for (size_t i = static_cast<size_t>(row); i < parent->m_childCount; ++i)
        parent->m_links[i]->m_row = static_cast<int>(i);
    if (notify)
        d->listener->nodesRemoved();
}

void PhoneBook::swapTextAndImage(Node* a, Node* b)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    std::swap(a->m_text, b->m_text);
    std::swap(a->m_textSize, b->m_textSize);
    std::swap(a->m_image, b->m_image);
    for (Node* node : {a, b}) {
        if (node->m_parent != nullptr) {
            d->dropIndex(node->m_parent);
            Impl::checkOrder(node);
        }
    }
    if (d->notifying()) {
        d->listener->nodeChanged(a);
        d->listener->nodeChanged(b);
    }
}

size_t PhoneBook::contactCount() const
{
    size_t count = 0;
    for (const auto& group : d->root->children()) {
        for (const auto& surname : group->children())
            count += surname->m_childCount;
    }
    return count;
}

bool PhoneBook::mayContainText(std::string_view needle) const
{
    return d->texts.mayContain(CaseBlindNeedle(needle));
}

int CompareNodes(const Node& a, const Node& b)
{
    return Collation::instance().compare(a.text(), b.text());
}

} // namespace telvox
