/*
 * Pairs a pointer with a flag that says whether to delete it, so one type can carry both owned and
 * borrowed objects. Deletion happens in Reset alone, which the destructor and move assignment
 * call.
 */
#pragma once

#include <utility>

namespace VARO {

// Carries an uncounted object; deletes it when it owns it. Moving hands the
// ownership over; copying is not offered.
template <class T> class AutoPointer
{
public:
    AutoPointer() = default;
    explicit AutoPointer(T* object, bool takesOwnership = true) : pointer(object), owner(takesOwnership) {}
    AutoPointer(const AutoPointer&) = delete;
    AutoPointer& operator=(const AutoPointer&) = delete;
    AutoPointer(AutoPointer&& other) noexcept
        : pointer(std::exchange(other.pointer, nullptr)), owner(std::exchange(other.owner, false))
    {
    }
    AutoPointer& operator=(AutoPointer&& other) noexcept
    {
        // Without this test a self-move would delete the owned object and leave the pointer null.
        if (this != &other)
        {
            Reset();
            pointer = std::exchange(other.pointer, nullptr);
            owner = std::exchange(other.owner, false);
        }
        return *this;
    }
    ~AutoPointer() { Reset(); }

    void Reset(T* object = nullptr, bool owns = true)
    {
        // The old object goes before the new one is stored, so an owner must not be reset to the
        // pointer it already holds.
        if (owner)
            delete pointer;
        pointer = object;
        owner = object != nullptr && owns;
    }

    T* Get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    bool IsOwner() const { return owner; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    T* pointer = nullptr;
    bool owner = false;
};

} // namespace VARO
