/*
 * Gives std::deque a small interface with 32-bit sizes and indices, each call passing straight to
 * the one member. No call checks its input, so the caller must rule out an empty queue before
 * reading or removing at either end.
 */
#pragma once

#include "Base/Types.h"

#include <deque>

namespace VARO {

// A double-ended queue in chunks of 512 bytes; used as a stack it pushes and
// pops at the back.
template <class T>
class BasicDeque
{
    using Queue = std::deque<T>;

public:
    using iterator = typename Queue::iterator;
    using const_iterator = typename Queue::const_iterator;

    BasicDeque() = default;
    BasicDeque(const BasicDeque&) = default;
    // The declared destructor would suppress the implicit moves, so they are defaulted by hand;
    // without them a move would fall back to copying every element.
    BasicDeque(BasicDeque&&) noexcept = default;
    BasicDeque& operator=(const BasicDeque&) = default;
    BasicDeque& operator=(BasicDeque&&) noexcept = default;
    virtual ~BasicDeque() = default;

    void Append(const T& value) { queue.push_back(value); }
    void Prepend(const T& value) { queue.push_front(value); }
    // Returns the position after the removed element, which is how a loop that erases must
    // continue.
    iterator Erase(const_iterator position) { return queue.erase(position); }
    void RemoveFirst() { queue.pop_front(); }
    void RemoveLast() { queue.pop_back(); }
    void Clear() { queue.clear(); }

    // Not range-checked: index must be below GetSize().
    T& operator[](u32 index) { return queue[index]; }
    const T& operator[](u32 index) const { return queue[index]; }
    T& GetFirst() { return queue.front(); }
    const T& GetFirst() const { return queue.front(); }
    T& GetLast() { return queue.back(); }
    const T& GetLast() const { return queue.back(); }

    u32 GetSize() const { return static_cast<u32>(queue.size()); }
    bool IsEmpty() const { return queue.empty(); }

    iterator begin() { return queue.begin(); }
    iterator end() { return queue.end(); }
    const_iterator begin() const { return queue.begin(); }
    const_iterator end() const { return queue.end(); }

private:
    Queue queue;
};

} // namespace VARO
