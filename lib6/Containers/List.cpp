/*
 * Keeps caller-made nodes in a doubly linked chain with one shared current position. Find leaves
 * that position on its match, so removal by value is a Find followed by work on current. Linking
 * and unlinking keep both ends, the neighbour links and the count in step. A node carries its own
 * links, so it can sit in only one list at a time.
 */
#include "Containers/List.h"

#include <new>

// A null or a node of another type makes the cast null, which counts as no match.
bool VALUE_NODE::Match(const LIST_NODE* other) const {
    const auto* v = dynamic_cast<const VALUE_NODE*>(other);
    return v != nullptr && v->value == value;
}

List::~List() {
    Clear(true);
}

void List::Append(LIST_NODE* node) {
    if (node == nullptr) return;
    node->next = nullptr;
    node->prev = last;
    if (last != nullptr)
        last->next = node;
    else
        first = node;
    last = node;
    current = node;
    ++count;
}

void List::InsertAfterCurrent(LIST_NODE* node) {
    if (node == nullptr) return;
    // Past this test current has a successor, so current->next can be dereferenced below. Current
    // is also null after Next has run off the end; the node then goes to the end.
    if (current == nullptr || current == last) {
        Append(node);
        return;
    }
    node->prev = current;
    node->next = current->next;
    // The old successor is reached through current->next, so its back link is set before that
    // pointer is overwritten.
    current->next->prev = node;
    current->next = node;
    current = node;
    ++count;
}

// The stored node's Match decides, not that of like. A miss leaves current unchanged.
LIST_NODE* List::Find(const LIST_NODE* like) {
    for (LIST_NODE* n = first; n != nullptr; n = n->next) {
        if (n->Match(like)) {
            current = n;
            return n;
        }
    }
    return nullptr;
}

bool List::MoveToEnd(const LIST_NODE* like) {
    LIST_NODE* n = Find(like);
    if (n == nullptr) return false;
    if (n != last) {
        Unlink(n);
        Append(n);
    }
    return true;
}

void List::Unlink(LIST_NODE* node) {
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        last = node->prev;
    // Needs node->next, so it precedes the clearing of the links. With 1, 2, 3 and current on 3,
    // removing 3 leaves current on 2.
    if (current == node) current = node->next != nullptr ? node->next : last;
    node->prev = node->next = nullptr;
    --count;
}

LIST_NODE* List::RemoveCurrent(bool destroy) {
    LIST_NODE* n = current;
    if (n == nullptr) return nullptr;
    Unlink(n);
    if (destroy) {
        delete n;
        return nullptr;
    }
    return n;
}

bool List::Remove(LIST_NODE* node) {
    for (LIST_NODE* n = first; n != nullptr; n = n->next) {
        if (n == node) {
            current = n;
            Unlink(n);
            return true;
        }
    }
    return false;
}

LIST_NODE* List::First() {
    return current = first;
}

LIST_NODE* List::Next() {
    if (current != nullptr) current = current->next;
    return current;
}

LIST_NODE* List::Prev() {
    if (current != nullptr) current = current->prev;
    return current;
}

void List::Clear(bool destroy) {
    LIST_NODE* n = first;
    while (n != nullptr) {
        // Read before the delete, which takes the link with it.
        LIST_NODE* next = n->next;
        n->prev = n->next = nullptr;
        if (destroy) delete n;
        n = next;
    }
    first = last = current = nullptr;
    count = 0;
}

bool List::AppendValue(int32_t v) {
    auto* n = new (std::nothrow) VALUE_NODE(v);
    if (n == nullptr) return false;
    Append(n);
    return true;
}

bool List::InsertValue(int32_t v) {
    auto* n = new (std::nothrow) VALUE_NODE(v);
    if (n == nullptr) return false;
    InsertAfterCurrent(n);
    return true;
}

bool List::RemoveValue(int32_t v) {
    // A stack node serves as the search key and is never linked.
    const VALUE_NODE like(v);
    if (Find(&like) == nullptr) return false;
    RemoveCurrent(true);
    return true;
}

static bool ValueOf(const LIST_NODE* n, int32_t* v) {
    const auto* vn = dynamic_cast<const VALUE_NODE*>(n);
    if (vn == nullptr) return false;
    if (v != nullptr) *v = vn->value;
    return true;
}

bool List::FirstValue(int32_t* v) {
    return ValueOf(First(), v);
}
bool List::NextValue(int32_t* v) {
    return ValueOf(Next(), v);
}
bool List::PrevValue(int32_t* v) {
    return ValueOf(Prev(), v);
}
bool List::CurrentValue(int32_t* v) const {
    return ValueOf(current, v);
}
