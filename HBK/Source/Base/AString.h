#pragma once

#include "Base/Types.h"

namespace VARO {

// A byte string with copy-on-write sharing. The object is one pointer to the
// text; a 12-byte header (extra owners, capacity, length) sits just before the
// text in the same heap block, and the text is always followed by a NUL. A null
// pointer is the empty string. Copies share the block; the first change
// through one owner gives that owner a private block. The owner count is
// atomic, so copies may live on different threads.
class AString
{
public:
    static constexpr u32 npos = 0xFFFFFFFF;

    AString() = default;
    AString(const char* text);
    AString(const void* bytes, u32 count);
    AString(const AString& other);
    AString(AString&& other) noexcept;
    ~AString();

    AString& operator=(const AString& other);
    AString& operator=(AString&& other) noexcept;

    u32 GetLength() const;
    u32 GetCapacity() const;
    // Owners beyond the first; 0 for a private or null buffer.
    u32 GetExtraOwners() const;
    bool IsNull() const { return text == nullptr; }
    bool IsEmpty() const { return GetLength() == 0; }

    // Never null: a null AString reads as "".
    const char* GetData() const { return text != nullptr ? text : ""; }
    char operator[](u32 index) const { return text[index]; }
    // The private, writable bytes (null for a null AString); valid up to the
    // capacity until the next change of this AString.
    char* GetBuffer();
    // For callers that filled a reserved buffer: sets the length and the NUL
    // after it. Throws RangeException past the capacity.
    void SetLength(u32 length);

    // Ensures a private buffer of capacity at least n; with discard the old
    // bytes are not kept. n = 0 makes the AString null and returns false.
    bool Reserve(u32 n, bool discard);
    void Clear();
    void Swap(AString& other) noexcept;

    AString& Append(const void* bytes, u32 count);
    AString& Append(const char* text);
    AString& Append(const AString& other);
    AString& AppendSubstring(const AString& src, u32 pos, u32 count);
    AString& AssignSubstring(const AString& src, u32 pos, u32 count);
    AString& Erase(u32 pos, u32 count);
    AString& Replace(u32 pos, u32 count, const void* bytes, u32 n);

    // Offset of the first occurrence of s at or after start; -1 when none.
    s32 Find(const char* s, u32 start) const;

    bool operator==(const AString& other) const;
    bool operator<(const AString& other) const;
    bool LessNoCase(const AString& other) const;

private:
    friend class AStringPool;

    // Set in the owner count of a block carved from an AStringPool page.
    static constexpr u32 PooledBlock = 0x80000000;
    static constexpr u32 OwnerCountMask = PooledBlock - 1;

    struct Header
    {
        u32 extraOwners;
        u32 capacity;
        u32 length;
    };

    Header* GetHeader() const;
    bool IsShared() const;
    bool Aliases(const void* bytes) const;
    void AddOwner() const;
    void ReleaseOwner();
    void SetLengthUnchecked(u32 length);
    void MakePrivate();
    void ReplaceBuffer(u32 capacity, u32 keepBytes);

    static char* AllocateBlock(u32 wantedCapacity);
    static void ThrowIfTooLong(u32 length, u64 growth);

    char* text = nullptr;
};

} // namespace VARO
