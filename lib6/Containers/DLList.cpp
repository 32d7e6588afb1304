/*
 * Keeps a doubly linked list of caller-owned data pointers with a built-in cursor, plus
 * independent iterators held by the caller. Insertions go through one routine and single removals
 * through another, which keep the links, both ends and the count in step. The cursor is stored as
 * a node and its index, and a null node goes with index -1. Code that moves the cursor or changes
 * nodes in front of it must update both. The list frees its nodes but never the data.
 */
#include "Containers/DLList.h"

#include "Base/BlMem.h"

DLList::DLList() : valid(1) {}

DLList::~DLList() {
    Clear();
}

DLLIST_NODE* DLList::NewNode(void* data) {
    auto* node = static_cast<DLLIST_NODE*>(CORV_GETMEM(sizeof(DLLIST_NODE)));
    if (node == nullptr) return nullptr;
    node->data = data;
    node->prev = nullptr;
    node->next = nullptr;
    return node;
}

// Links a new node in front of before, or at the end when before is null. Appending leaves the
// cursor's index alone, since no existing node changes place.
bool DLList::InsertNode(DLLIST_NODE* before, void* data) {
    if (!valid) return false;
    DLLIST_NODE* node = NewNode(data);
    if (node == nullptr) return false;
    if (before == nullptr) {
        node->prev = last;
        if (last != nullptr)
            last->next = node;
        else
            first = node;
        last = node;
    } else {
        node->next = before;
        node->prev = before->prev;
        if (before->prev != nullptr)
            before->prev->next = node;
        else
            first = node;
        before->prev = node;
        // The cursor's node moved one place up.
        if (cursor != nullptr && cursor_index >= 0) {
            int32_t i = 0;
            for (DLLIST_NODE* n = first; n != nullptr && n != cursor; n = n->next)
                ++i;
            cursor_index = i;
        }
    }
    ++count;
    return true;
}

bool DLList::Append(void* data) {
    return InsertNode(nullptr, data);
}

// On an empty list first is null, so this becomes an append.
bool DLList::Prepend(void* data) {
    return InsertNode(first, data);
}

// Without a cursor the data goes to the end, not the start.
bool DLList::InsertBefore(void* data) {
    return InsertNode(cursor, data);
}

// With the cursor on the last node, its next is null and the insertion becomes an append.
bool DLList::InsertAfter(void* data) {
    if (cursor == nullptr) return InsertNode(nullptr, data);
    return InsertNode(cursor->next, data);
}

// Leaves the cursor alone, so callers move it off the node first; otherwise it would point at
// freed memory.
void DLList::Unlink(DLLIST_NODE* node) {
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        last = node->prev;
    --count;
    CORV_FREEMEM(node);
}

// Removes the first node holding data and returns how many remain, whether or not one was found.
int32_t DLList::Remove(void* data) {
    if (!valid) return 0;
    int32_t i = 0;
    for (DLLIST_NODE* n = first; n != nullptr; n = n->next, ++i) {
        if (n->data != data) continue;
        if (n == cursor) {
            cursor = n->next; // the index stays: the next node takes this place
            // The last node was removed, so no node takes its place and the cursor is cleared.
            if (cursor == nullptr) cursor_index = -1;
        } else if (cursor != nullptr && i < cursor_index) {
            --cursor_index;
        }
        Unlink(n);
        // The loop must end here because n has been freed and its next can no longer be read.
        break;
    }
    return count;
}

// The cursor passes to the following node with its index unchanged, so repeated calls empty the
// list from the cursor to the end.
void* DLList::RemoveCurrent() {
    if (!valid || cursor == nullptr) return nullptr;
    DLLIST_NODE* n = cursor;
    void* data = n->data;
    cursor = n->next;
    if (cursor == nullptr) cursor_index = -1;
    Unlink(n);
    return data;
}

// Steps the iterator back to the previous node, so the following IterNext returns the node after
// the removed one. Only the iterator passed in is adjusted.
void* DLList::RemoveAt(DLLIST_ITER* iter) {
    if (!valid || iter == nullptr || *iter == nullptr) return nullptr;
    DLLIST_NODE* n = *iter;
    void* data = n->data;
    *iter = n->prev;
    if (n == cursor) {
        cursor = n->next;
        if (cursor == nullptr) cursor_index = -1;
    } else if (cursor != nullptr) {
        // A node before the cursor moves the cursor's index down.
        for (DLLIST_NODE* m = n->next; m != nullptr; m = m->next) {
            // Meeting the cursor behind n proves that n came before it. Had the walk missed it,
            // the index would stay right.
            if (m == cursor) {
                --cursor_index;
                break;
            }
        }
    }
    Unlink(n);
    return data;
}

void DLList::Clear() {
    if (!valid) return;
    DLLIST_NODE* n = first;
    while (n != nullptr) {
        DLLIST_NODE* next = n->next;
        CORV_FREEMEM(n);
        n = next;
    }
    first = last = cursor = nullptr;
    cursor_index = -1;
    count = 0;
}

void* DLList::First() {
    if (!valid) return nullptr;
    cursor = first;
    cursor_index = cursor != nullptr ? 0 : -1;
    return cursor != nullptr ? cursor->data : nullptr;
}

void* DLList::Last() {
    if (!valid) return nullptr;
    cursor = last;
    cursor_index = cursor != nullptr ? count - 1 : -1;
    return cursor != nullptr ? cursor->data : nullptr;
}

// Stepping past the end clears the cursor, and further calls return null until First, Last or GoTo
// sets it again.
void* DLList::Next() {
    if (!valid || cursor == nullptr) return nullptr;
    cursor = cursor->next;
    if (cursor == nullptr) {
        cursor_index = -1;
        return nullptr;
    }
    ++cursor_index;
    return cursor->data;
}

void* DLList::Prev() {
    if (!valid || cursor == nullptr) return nullptr;
    cursor = cursor->prev;
    if (cursor == nullptr) {
        cursor_index = -1;
        return nullptr;
    }
    --cursor_index;
    return cursor->data;
}

void* DLList::Current() const {
    return valid && cursor != nullptr ? cursor->data : nullptr;
}

// Walks from the start without touching the cursor, unlike GoTo.
void* DLList::GetAt(int32_t index) const {
    if (!valid || index < 0 || index >= count) return nullptr;
    DLLIST_NODE* n = first;
    for (int32_t i = 0; i < index; ++i)
        n = n->next;
    return n->data;
}

// An index out of range clears the cursor instead of leaving it where it was.
void* DLList::GoTo(int32_t index) {
    if (!valid) return nullptr;
    if (index < 0 || index >= count) {
        cursor = nullptr;
        cursor_index = -1;
        return nullptr;
    }
    DLLIST_NODE* n = first;
    for (int32_t i = 0; i < index; ++i)
        n = n->next;
    cursor = n;
    cursor_index = index;
    return n->data;
}

int32_t DLList::IndexOf(const void* data) const {
    if (!valid) return -1;
    int32_t i = 0;
    for (DLLIST_NODE* n = first; n != nullptr; n = n->next, ++i)
        if (n->data == data) return i;
    return -1;
}

// The position lives in the caller's variable, so several walks can run at once without disturbing
// the cursor.
void* DLList::IterFirst(DLLIST_ITER* iter) const {
    if (iter == nullptr) return nullptr;
    *iter = valid ? first : nullptr;
    return *iter != nullptr ? (*iter)->data : nullptr;
}

void* DLList::IterNext(DLLIST_ITER* iter) const {
    if (!valid || iter == nullptr) return nullptr;
    // After RemoveAt of the first node the iterator sits before the start (null): the walk
    // continues with the new first node. A finished walk has already returned null.
    *iter = *iter != nullptr ? (*iter)->next : first;
    return *iter != nullptr ? (*iter)->data : nullptr;
}
