/*
 * Keeps an object alive while a pointer to it is held, using the count inside the object through
 * its AddRef and Release. Copying adds a count, moving hands the existing one over, and
 * destruction gives one back. Copy, raw and converting assignments share Assign, which fixes the
 * order of these steps, while Make creates an object that is counted at once.
 */
#pragma once

#include "Base/Assertions.h"

#include <cstddef>
#include <utility>

namespace VARO {

// Holds one counted reference to an object (or nothing).
template <class T>
class RefPointer
{
public:
    RefPointer() = default;
    RefPointer(std::nullptr_t) {}
    // Adds a count of its own, so a caller that already holds a count on the raw pointer must
    // still release that one.
    RefPointer(T* object) : pointer(object) { AddRefIfSet(pointer); }
    RefPointer(const RefPointer& other) : pointer(other.pointer) { AddRefIfSet(pointer); }
    RefPointer(RefPointer&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    template <class U>
    RefPointer(const RefPointer<U>& other) : pointer(other.Get())
    {
        AddRefIfSet(pointer);
    }
    ~RefPointer() { ReleaseIfSet(pointer); }

    RefPointer& operator=(const RefPointer& other) { return Assign(other.pointer); }
    RefPointer& operator=(T* object) { return Assign(object); }
    RefPointer& operator=(std::nullptr_t) { return Assign(nullptr); }
    RefPointer& operator=(RefPointer&& other) noexcept
    {
        if (this != &other)
        {
            // The count moves over without an AddRef. This pointer has its new value before the
            // old object is released, since that release may run a destructor that reaches this
            // pointer again.
            T* old = std::exchange(pointer, std::exchange(other.pointer, nullptr));
            ReleaseIfSet(old);
        }
        return *this;
    }
    template <class U>
    RefPointer& operator=(const RefPointer<U>& other)
    {
        return Assign(other.Get());
    }

    T* Get() const { return pointer; }
    T* operator->() const
    {
        VARO_ASSERT(pointer != nullptr, "dereference of a null RefPointer");
        return pointer;
    }
    T& operator*() const
    {
        VARO_ASSERT(pointer != nullptr, "dereference of a null RefPointer");
        return *pointer;
    }
    explicit operator bool() const { return pointer != nullptr; }
    bool IsNull() const { return pointer == nullptr; }

    template <class U>
    bool operator==(const RefPointer<U>& other) const
    {
        return pointer == other.Get();
    }
    template <class U>
    bool operator==(U* other) const
    {
        return pointer == other;
    }
    bool operator==(std::nullptr_t) const { return pointer == nullptr; }
    template <class U>
    bool operator<(const RefPointer<U>& other) const
    {
        return pointer < other.Get();
    }

private:
    // Store first, then count the new object, then release the old one: the
    // new object may be reachable only through the old one.
    RefPointer& Assign(T* object)
    {
        // Covers self-assignment and null to null, where there is no count to change.
        if (object == pointer)
            return *this;
        T* old = pointer;
        pointer = object;
        AddRefIfSet(pointer);
        ReleaseIfSet(old);
        return *this;
    }

    static void AddRefIfSet(T* object)
    {
        if (object)
            object->AddRef();
    }
    static void ReleaseIfSet(T* object)
    {
        if (object)
            object->Release();
    }

    T* pointer = nullptr;
};

// A new counted object, held from its first moment, so that no path can forget to release it.
template <class T, class... Args>
RefPointer<T> Make(Args&&... args)
{
    return RefPointer<T>(new T(std::forward<Args>(args)...));
}

} // namespace VARO
