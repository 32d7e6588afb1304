// DLList: a doubly linked list of pointers with a built-in cursor. The list does not own the
// data it holds; its nodes come from the memory manager.
#pragma once

#include <cstdint>

struct DLLIST_NODE {
    void* data;
    DLLIST_NODE* prev;
    DLLIST_NODE* next;
};

// An external iterator (IterFirst/IterNext/RemoveAt) that leaves the list's cursor alone.
using DLLIST_ITER = DLLIST_NODE*;

class DLList {
public:
    DLList();
    ~DLList();
    DLList(const DLList&) = delete;
    DLList& operator=(const DLList&) = delete;

    bool Append(void* data); // false when no memory
    bool Prepend(void* data);
    bool InsertBefore(void* data); // before the cursor's node; appended without a cursor
    bool InsertAfter(void* data);  // after the cursor's node; appended without a cursor
    // Removes the first node holding data; a cursor on it moves to the next node. Returns the
    // new count (the unchanged count when data is absent).
    int32_t Remove(void* data);
    // Removes the cursor's node; the cursor moves to the next node. Returns its data or null.
    void* RemoveCurrent();
    // Removes the node of an external iterator; the iterator moves to the previous node.
    void* RemoveAt(DLLIST_ITER* iter);
    void Clear();

    void* First();
    void* Next();
    void* Prev();
    void* Last();
    void* Current() const;
    int32_t CurrentIndex() const { return valid ? cursor_index : -1; }
    void* GetAt(int32_t index) const; // no cursor move; null out of range
    void* GoTo(int32_t index);        // moves the cursor; null (cursor off) out of range
    int32_t IndexOf(const void* data) const;
    void* IterFirst(DLLIST_ITER* iter) const;
    // A null iterator (left by RemoveAt of the first node) continues at the first node.
    void* IterNext(DLLIST_ITER* iter) const;

    int32_t Count() const { return valid ? count : 0; }
    bool IsValid() const { return valid != 0; }

private:
    DLLIST_NODE* NewNode(void* data);
    void Unlink(DLLIST_NODE* node);
    bool InsertNode(DLLIST_NODE* before, void* data); // before null: at the end

    DLLIST_NODE* first = nullptr;
    DLLIST_NODE* last = nullptr;
    DLLIST_NODE* cursor = nullptr;
    int32_t cursor_index = -1;
    int32_t count = 0;
    uint8_t valid = 0;
};
