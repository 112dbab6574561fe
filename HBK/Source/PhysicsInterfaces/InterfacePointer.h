/*
 * Ties a reference to a holder's lifetime: copying adds one, moving hands it over, and destruction
 * or Reset releases it.
 */
#pragma once

#include <cstddef>
#include <utility>

namespace VARO {

// Holds one reference to a physics object (AddRef/Release with counts). Creators hand
// out new objects with a reference for the caller: Adopt takes that one over.
template <class T>
class InterfacePointer
{
public:
    InterfacePointer() = default;
    InterfacePointer(std::nullptr_t) {}
    explicit InterfacePointer(T* object) : pointer(object)
    {
        if (pointer)
            pointer->AddRef();
    }
    InterfacePointer(const InterfacePointer& other) : InterfacePointer(other.pointer) {}
    InterfacePointer(InterfacePointer&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ~InterfacePointer() { Reset(); }

    static InterfacePointer Adopt(T* object)
    {
        // No AddRef: a new object with count 1 stays at 1. Adopting a borrowed pointer would
        // release a reference the holder never had.
        InterfacePointer holder;
        holder.pointer = object;
        return holder;
    }

    InterfacePointer& operator=(const InterfacePointer& other)
    {
        // The copy takes its reference before the old one is dropped at scope end, so
        // self-assignment cannot destroy the object.
        InterfacePointer copy(other);
        std::swap(pointer, copy.pointer);
        return *this;
    }
    InterfacePointer& operator=(InterfacePointer&& other) noexcept
    {
        InterfacePointer moved(std::move(other));
        std::swap(pointer, moved.pointer);
        return *this;
    }

    void Reset()
    {
        // The pointer is cleared first, so code run by Release that reaches this holder finds it
        // empty.
        if (T* old = std::exchange(pointer, nullptr))
            old->Release();
    }

    T* Get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    bool operator==(const InterfacePointer& other) const { return pointer == other.pointer; }

private:
    T* pointer = nullptr;
};

} // namespace VARO
