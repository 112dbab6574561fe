/*
 * Keeps two pointers to one target, the typed one and its Object part, which are set, moved and
 * cleared together. Copies add a reference, moves hand theirs over and leave the source null, and
 * the destructor gives back what is still held.
 */
#pragma once

#include "Base/Object.h"

#include <cstddef>
#include <utility>

namespace VARO {

// A counted reference that keeps the object's Object part at hand, so
// releasing needs no walk to a virtual base.
template <class T> class ObjectRefPointer
{
public:
    ObjectRefPointer() = default;
    // Adds a reference of its own and does not take over one the caller holds; a null target sets
    // both pointers to null and counts nothing.
    ObjectRefPointer(T* target) : pointer(target), object(target) { AddRefIfSet(); }
    ObjectRefPointer(const ObjectRefPointer& other) : pointer(other.pointer), object(other.object)
    {
        AddRefIfSet();
    }
    ObjectRefPointer(ObjectRefPointer&& other) noexcept
        : pointer(std::exchange(other.pointer, nullptr)), object(std::exchange(other.object, nullptr))
    {
    }
    ~ObjectRefPointer() { ReleaseIfSet(object); }

    ObjectRefPointer& operator=(const ObjectRefPointer& other)
    {
        // The same target is already counted here, so self-assignment leaves the count alone.
        if (other.pointer != pointer)
        {
            Object* old = object;
            pointer = other.pointer;
            object = other.object;
            AddRefIfSet();
            // Released last, because this may destroy the old object, and with it an `other` that
            // lives inside it.
            ReleaseIfSet(old);
        }
        return *this;
    }
    ObjectRefPointer& operator=(ObjectRefPointer&& other) noexcept
    {
        if (this != &other)
        {
            Object* old = object;
            pointer = std::exchange(other.pointer, nullptr);
            object = std::exchange(other.object, nullptr);
            ReleaseIfSet(old);
        }
        return *this;
    }

    T* Get() const { return pointer; }
    Object* GetObject() const { return object; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    bool operator==(const ObjectRefPointer& other) const { return pointer == other.pointer; }

private:
    void AddRefIfSet()
    {
        if (object)
            object->AddRef();
    }
    static void ReleaseIfSet(Object* old)
    {
        if (old)
            old->Release();
    }

    T* pointer = nullptr;
    Object* object = nullptr;
};

} // namespace VARO
