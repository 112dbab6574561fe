#pragma once

#include "Base/Assertions.h"
#include "Base/Types.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <concepts>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace VARO {

// Contiguous storage with the program's growth rule: an array filled one
// element at a time holds capacities 4, 6, 9, 13, 19, 28, ...
// Indices are not checked; callers stay within the size.
template <class T>
class BasicArray
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr u32 npos = 0xFFFFFFFF;

    BasicArray() = default;
    BasicArray(const BasicArray& other) { AppendRange(other.first, other.last); }
    BasicArray(BasicArray&& other) noexcept
        : first(std::exchange(other.first, nullptr)), last(std::exchange(other.last, nullptr)),
          storageEnd(std::exchange(other.storageEnd, nullptr))
    {
    }
    BasicArray(std::initializer_list<T> values) { AppendRange(values.begin(), values.end()); }
    virtual ~BasicArray() { FreeStorage(); }

    BasicArray& operator=(const BasicArray& other)
    {
        if (this != &other)
            Assign(other.first, other.last);
        return *this;
    }
    BasicArray& operator=(BasicArray&& other) noexcept
    {
        if (this != &other)
        {
            FreeStorage();
            first = std::exchange(other.first, nullptr);
            last = std::exchange(other.last, nullptr);
            storageEnd = std::exchange(other.storageEnd, nullptr);
        }
        return *this;
    }

    u32 GetSize() const { return static_cast<u32>(last - first); }
    u32 GetCapacity() const { return static_cast<u32>(storageEnd - first); }
    bool IsEmpty() const { return first == last; }

    T& operator[](u32 index)
    {
        VARO_ASSERT(index < GetSize(), "array index past the end");
        return first[index];
    }
    const T& operator[](u32 index) const
    {
        VARO_ASSERT(index < GetSize(), "array index past the end");
        return first[index];
    }
    T& GetFirst()
    {
        VARO_ASSERT(first != last, "first element of an empty array");
        return *first;
    }
    const T& GetFirst() const
    {
        VARO_ASSERT(first != last, "first element of an empty array");
        return *first;
    }
    T& GetLast()
    {
        VARO_ASSERT(first != last, "last element of an empty array");
        return *(last - 1);
    }
    const T& GetLast() const
    {
        VARO_ASSERT(first != last, "last element of an empty array");
        return *(last - 1);
    }
    T* GetData() { return first; }
    const T* GetData() const { return first; }

    iterator begin() { return first; }
    iterator end() { return last; }
    const_iterator begin() const { return first; }
    const_iterator end() const { return last; }

    void Append(const T& value)
    {
        if (last == storageEnd)
        {
            // The value may live in this array: copy it before the old storage goes.
            T copy(value);
            Reallocate(GrownCapacity());
            ::new (static_cast<void*>(last)) T(std::move(copy));
        }
        else
        {
            ::new (static_cast<void*>(last)) T(value);
        }
        ++last;
    }

    void Append(T&& value)
    {
        if (last == storageEnd)
        {
            T moved(std::move(value));
            Reallocate(GrownCapacity());
            ::new (static_cast<void*>(last)) T(std::move(moved));
        }
        else
        {
            ::new (static_cast<void*>(last)) T(std::move(value));
        }
        ++last;
    }

    // Appends unless an equal element is present; true when it appended.
    bool AppendUnique(const T& value)
    {
        if (Contains(value))
            return false;
        Append(value);
        return true;
    }

    void Insert(u32 position, u32 count, const T& value)
    {
        if (count == 0)
            return;
        T copy(value);
        OpenGap(position, count);
        for (u32 i = 0; i < count; ++i)
            ::new (static_cast<void*>(first + position + i)) T(copy);
    }

    void Insert(u32 position, const T& value) { Insert(position, 1, value); }

    template <std::input_iterator InputIterator>
    void Insert(u32 position, InputIterator from, InputIterator to)
    {
        BasicArray copies;
        copies.AppendRange(from, to);
        const u32 count = copies.GetSize();
        if (count == 0)
            return;
        OpenGap(position, count);
        for (u32 i = 0; i < count; ++i)
            ::new (static_cast<void*>(first + position + i)) T(std::move(copies.first[i]));
    }

    template <std::input_iterator InputIterator>
    void Assign(InputIterator from, InputIterator to)
    {
        BasicArray copies;
        copies.AppendRange(from, to);
        Clear();
        Insert(0, copies.begin(), copies.end());
    }

    void Resize(u32 size, const T& value = T())
    {
        const u32 current = GetSize();
        if (size < current)
        {
            std::destroy(first + size, last);
            last = first + size;
        }
        else if (size > current)
        {
            Insert(current, size - current, value);
        }
    }

    // Resize for data the caller writes over at once (a decoder's output, a file's
    // bytes): new elements are left as raw storage rather than value-initialised,
    // which for megabytes would be a pass over memory only to be overwritten.
    void ResizeForOverwrite(u32 size)
        requires std::is_trivially_copyable_v<T>
    {
        if (size > GetCapacity())
        {
            const u32 capacity = GetCapacity();
            Reallocate(std::max(capacity + capacity / 2, size));
        }
        last = first + size;
    }

    // Moves the elements into storage of exactly `capacity` elements when
    // the array holds less; never shrinks.
    void Reserve(u32 capacity)
    {
        if (capacity > GetCapacity())
            Reallocate(capacity);
    }

    // Keeps the order of the remaining elements.
    void Erase(u32 position)
    {
        VARO_ASSERT(position < GetSize(), "erasing past the end of an array");
        std::move(first + position + 1, last, first + position);
        --last;
        std::destroy_at(last);
    }

    void Erase(u32 position, u32 count)
    {
        if (count == 0)
            return;
        VARO_ASSERT(position <= GetSize() && count <= GetSize() - position, "erasing past the end of an array");
        std::move(first + position + count, last, first + position);
        std::destroy(last - count, last);
        last -= count;
    }

    // Constant time: the last element takes the removed one's place.
    void EraseUnordered(u32 position)
    {
        VARO_ASSERT(position < GetSize(), "erasing past the end of an array");
        if (first + position != last - 1)
            first[position] = std::move(*(last - 1));
        --last;
        std::destroy_at(last);
    }

    void RemoveLast()
    {
        VARO_ASSERT(first != last, "removing the last element of an empty array");
        --last;
        std::destroy_at(last);
    }

    bool Remove(const T& value)
    {
        const u32 index = Find(value);
        if (index == npos)
            return false;
        Erase(index);
        return true;
    }

    bool RemoveUnordered(const T& value)
    {
        const u32 index = Find(value);
        if (index == npos)
            return false;
        EraseUnordered(index);
        return true;
    }

    // Destroys every element; the storage stays allocated.
    void Clear()
    {
        std::destroy(first, last);
        last = first;
    }

    u32 Find(const T& value) const
    {
        for (const T* element = first; element != last; ++element)
        {
            if (*element == value)
                return static_cast<u32>(element - first);
        }
        return npos;
    }

    bool Contains(const T& value) const { return Find(value) != npos; }

    bool operator==(const BasicArray& other) const
    {
        return GetSize() == other.GetSize() && std::equal(first, last, other.first);
    }

private:
    template <std::input_iterator InputIterator>
    void AppendRange(InputIterator from, InputIterator to)
    {
        // A range that can be counted first takes one allocation, not one per growth step.
        if constexpr (std::forward_iterator<InputIterator>)
            Reserve(GetSize() + static_cast<u32>(std::distance(from, to)));
        for (; from != to; ++from)
            Append(*from);
    }

    // A full array grows by half, and to at least four elements.
    u32 GrownCapacity() const
    {
        const u32 capacity = GetCapacity();
        return std::max(capacity + capacity / 2, 4u);
    }

    // Makes room for `count` elements at `position`; the gap is raw storage.
    void OpenGap(u32 position, u32 count)
    {
        const u32 size = GetSize();
        VARO_ASSERT(position <= size, "inserting past the end of an array");
        if (size + count > GetCapacity())
        {
            const u32 capacity = GetCapacity();
            const u32 newCapacity = std::max(capacity + capacity / 2, size + count);
            T* storage = Allocate(newCapacity);
            std::uninitialized_move(first, first + position, storage);
            std::uninitialized_move(first + position, last, storage + position + count);
            FreeStorage();
            first = storage;
            last = storage + size + count;
            storageEnd = storage + newCapacity;
            return;
        }
        T* oldLast = last;
        // Move the tail up, back to front, into raw storage first.
        for (T* source = oldLast; source != first + position;)
        {
            --source;
            T* target = source + count;
            if (target >= oldLast)
                ::new (static_cast<void*>(target)) T(std::move(*source));
            else
                *target = std::move(*source);
        }
        std::destroy(first + position, std::min(first + position + count, oldLast));
        last = oldLast + count;
    }

    void Reallocate(u32 capacity)
    {
        const u32 size = GetSize();
        T* storage = Allocate(capacity);
        std::uninitialized_move(first, last, storage);
        FreeStorage();
        first = storage;
        last = storage + size;
        storageEnd = storage + capacity;
    }

    // Plain operator new already aligns for every ordinary type and is much
    // cheaper than the aligned form; only over-aligned types need that.
    static constexpr bool OverAligned = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

    static T* Allocate(u32 capacity)
    {
        const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(capacity);
        if constexpr (OverAligned)
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        else
            return static_cast<T*>(::operator new(bytes));
    }

    void FreeStorage()
    {
        if (!first)
            return;
        std::destroy(first, last);
        if constexpr (OverAligned)
            ::operator delete(first, std::align_val_t(alignof(T)));
        else
            ::operator delete(first);
        first = last = storageEnd = nullptr;
    }

    T* first = nullptr;
    T* last = nullptr;
    T* storageEnd = nullptr;
};

} // namespace VARO
