// List: an intrusive doubly linked list. A node is an object whose first part is the link; it
// brings its own destroy (virtual destructor) and match operation. VALUE_NODE carries one value.
#pragma once

#include <cstdint>

class LIST_NODE {
public:
    LIST_NODE() = default;
    virtual ~LIST_NODE() = default;
    LIST_NODE(const LIST_NODE&) = delete;
    LIST_NODE& operator=(const LIST_NODE&) = delete;
    // True when this node stands for the same thing as other (default: the same object).
    virtual bool Match(const LIST_NODE* other) const { return this == other; }

    LIST_NODE* prev = nullptr;
    LIST_NODE* next = nullptr;
};

class VALUE_NODE : public LIST_NODE {
public:
    explicit VALUE_NODE(int32_t v = 0) : value(v) {}
    bool Match(const LIST_NODE* other) const override;
    int32_t value;
};

class List {
public:
    List() = default;
    ~List(); // destroys the nodes it still holds
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void Append(LIST_NODE* node);             // at the end; becomes current
    void InsertAfterCurrent(LIST_NODE* node); // after current; appended to an empty list
    LIST_NODE* Find(const LIST_NODE* like);   // first node whose Match accepts it; current
    bool MoveToEnd(const LIST_NODE* like);    // finds the match and moves it to the end
    // Unlinks current (destroying it with destroy set); current moves to the next node, or to
    // the last when there is none. Returns the unlinked node when not destroyed.
    LIST_NODE* RemoveCurrent(bool destroy);
    // Makes node current and unlinks it without destroying it; false when it is not in the list.
    bool Remove(LIST_NODE* node);
    LIST_NODE* First();
    LIST_NODE* Next();
    LIST_NODE* Prev();
    LIST_NODE* Current() const { return current; }
    void Clear(bool destroy);
    int32_t Count() const { return count; }

    // Value-node operations.
    bool AppendValue(int32_t v); // false without memory
    bool InsertValue(int32_t v); // after current
    bool RemoveValue(int32_t v); // the first node holding v, destroyed
    // The value at the position; false when there is no node there.
    bool FirstValue(int32_t* v);
    bool NextValue(int32_t* v);
    bool PrevValue(int32_t* v);
    bool CurrentValue(int32_t* v) const;

private:
    void Unlink(LIST_NODE* node);

    LIST_NODE* first = nullptr;
    LIST_NODE* last = nullptr;
    LIST_NODE* current = nullptr;
    int32_t count = 0;
};
