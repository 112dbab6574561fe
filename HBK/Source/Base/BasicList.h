/*
 * Wraps std::list for sequences edited in the middle, with 32-bit counts. Because each element has
 * its own node, iterators and references to the other elements stay valid through insertions and
 * removals. Reading or removing at either end needs a list that is not empty.
 */
#pragma once

#include "Base/Types.h"

#include <list>

namespace VARO {

// A doubly linked list; insertion and removal keep the order of the rest.
template <class T>
class BasicList
{
    using List = std::list<T>;

public:
    using iterator = typename List::iterator;
    using const_iterator = typename List::const_iterator;

    BasicList() = default;
    BasicList(const BasicList&) = default;
    BasicList(BasicList&&) noexcept = default;
    BasicList& operator=(const BasicList&) = default;
    BasicList& operator=(BasicList&&) noexcept = default;
    virtual ~BasicList() = default;

    void Append(const T& value) { list.push_back(value); }
    void Prepend(const T& value) { list.push_front(value); }
    // The new element goes in front of position, so passing end() appends; the result points at
    // the new element.
    iterator Insert(const_iterator position, const T& value) { return list.insert(position, value); }
    iterator Erase(const_iterator position) { return list.erase(position); }
    void RemoveFirst() { list.pop_front(); }
    void RemoveLast() { list.pop_back(); }
    // Removes every element equal to value, not just the first, and returns how many went;
    // std::list::remove reports that count only from C++20 on.
    u32 Remove(const T& value) { return static_cast<u32>(list.remove(value)); }
    void Clear() { list.clear(); }

    T& GetFirst() { return list.front(); }
    const T& GetFirst() const { return list.front(); }
    T& GetLast() { return list.back(); }
    const T& GetLast() const { return list.back(); }

    u32 GetSize() const { return static_cast<u32>(list.size()); }
    bool IsEmpty() const { return list.empty(); }

    iterator begin() { return list.begin(); }
    iterator end() { return list.end(); }
    const_iterator begin() const { return list.begin(); }
    const_iterator end() const { return list.end(); }

private:
    List list;
};

} // namespace VARO
