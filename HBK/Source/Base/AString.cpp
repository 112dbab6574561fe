/*
 * Keeps 8-bit text in a reference-counted block that copies share until one of them changes it.
 * The text pointer leads to the characters, with a header holding length, capacity and owner count
 * just before them; a null pointer is the empty text. Code that changes the bytes first gets a
 * block of its own through MakePrivate or Reserve, and both build it with ReplaceBuffer.
 * SetLengthUnchecked then sets the length and the closing NUL together.
 */
#include "Base/AString.h"

#include "Base/AStringPool.h"
#include "Base/CString.h"
#include "Base/Exception.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

namespace VARO {

namespace {

// Distance from the start of a block to its text. AllocateBlock adds it and GetHeader takes it
// off, so it must match the room Header needs.
constexpr u32 kHeaderSize = 12;
// Lengths must stay below this, so that length + 1 (the NUL) still fits in 32 bits.
constexpr u32 kMaxLength = 0xFFFFFFFE;

} // namespace

AString::AString(const char* bytes)
{
    Append(bytes);
}

AString::AString(const void* bytes, u32 count)
{
    Append(bytes, count);
}

AString::AString(const AString& other) : text(other.text)
{
    AddOwner();
}

AString::AString(AString&& other) noexcept : text(std::exchange(other.text, nullptr))
{
}

AString::~AString()
{
    ReleaseOwner();
}

AString& AString::operator=(const AString& other)
{
    // Equal pointers mean self-assignment, two empty texts or a block already shared, so the owner
    // count is right as it stands.
    if (text != other.text)
    {
        other.AddOwner();
        ReleaseOwner();
        text = other.text;
    }
    return *this;
}

AString& AString::operator=(AString&& other) noexcept
{
    // Without this test, moving a text onto itself would release the block before taking it over.
    if (this != &other)
    {
        ReleaseOwner();
        text = std::exchange(other.text, nullptr);
    }
    return *this;
}

u32 AString::GetLength() const
{
    return text != nullptr ? GetHeader()->length : 0;
}

u32 AString::GetCapacity() const
{
    return text != nullptr ? GetHeader()->capacity : 0;
}

u32 AString::GetExtraOwners() const
{
    if (text == nullptr)
    {
        return 0;
    }
    // The word also carries the PooledBlock flag, so it is masked. The count leaves out one owner:
    // 0 means unshared.
    return std::atomic_ref<u32>(GetHeader()->extraOwners).load(std::memory_order_acquire) & OwnerCountMask;
}

// Gives a block no other AString shares, so writes do not show in copies. The result is null for
// an empty text without a block, and growing the text makes it stale.
char* AString::GetBuffer()
{
    MakePrivate();
    return text;
}

void AString::SetLength(u32 length)
{
    // Must come before the capacity test, because a private copy is sized for its length alone. A
    // shared text of length 5 and capacity 96 gets capacity 37, so a length of 50 is then refused.
    MakePrivate();
    if (length > GetCapacity())
    {
        throw RangeException::Get();
    }
    if (text != nullptr)
    {
        SetLengthUnchecked(length);
    }
}

// Returns false only for n == 0, which drops the text. Otherwise the block is unshared afterwards
// and holds at least n characters. With discard the old content may be lost, though a block that
// is already big enough is left as it is.
bool AString::Reserve(u32 n, bool discard)
{
    if (n == 0)
    {
        ReleaseOwner();
        return false;
    }
    if (n > kMaxLength)
    {
        throw RangeException::Get();
    }
    if (IsShared())
    {
        ReplaceBuffer(n, discard ? 0 : std::min(GetLength(), n));
        return true;
    }
    if (GetCapacity() >= n)
    {
        return true;
    }
    if (discard)
    {
        ReplaceBuffer(n, 0);
        return true;
    }
    // Doubling keeps repeated appends amortised constant time.
    const u64 wanted = std::max<u64>(2 * u64(GetCapacity()), n);
    // The sum is done in 64 bits so that doubling cannot wrap. Asking for 43 at capacity 42
    // requests 84, which AllocateBlock rounds to 116.
    ReplaceBuffer(u32(std::min<u64>(wanted, kMaxLength)), GetLength());
    return true;
}

void AString::Clear()
{
    ReleaseOwner();
}

void AString::Swap(AString& other) noexcept
{
    std::swap(text, other.text);
}

AString& AString::Append(const void* bytes, u32 count)
{
    if (count == 0)
    {
        return *this;
    }
    const u32 length = GetLength();
    ThrowIfTooLong(length, count);
    // The bytes may be our own; growing moves them.
    const bool ownBytes = Aliases(bytes);
    // Remembers the place as an offset, since Reserve may free the block the pointer leads into.
    const std::size_t offset = ownBytes ? static_cast<const char*>(bytes) - text : 0;
    Reserve(length + count, false);
    const char* source = ownBytes ? text + offset : static_cast<const char*>(bytes);
    std::memcpy(text + length, source, count);
    SetLengthUnchecked(length + count);
    return *this;
}

AString& AString::Append(const char* bytes)
{
    if (bytes != nullptr)
    {
        Append(bytes, StrLen(bytes));
    }
    return *this;
}

AString& AString::Append(const AString& other)
{
    return Append(other.text, other.GetLength());
}

AString& AString::AppendSubstring(const AString& src, u32 pos, u32 count)
{
    const u32 srcLength = src.GetLength();
    // A start at or past the end adds nothing. Below it, the count is cut to what src has left,
    // and Append copes with src being this very text.
    if (pos >= srcLength)
    {
        return *this;
    }
    return Append(src.text + pos, std::min(srcLength - pos, count));
}

AString& AString::AssignSubstring(const AString& src, u32 pos, u32 count)
{
    const u32 srcLength = src.GetLength();
    if (pos > srcLength)
    {
        Clear();
        return *this;
    }
    const u32 n = std::min(srcLength - pos, count);
    if (&src == this)
    {
        // The tail goes first, because pos counts in the unshortened text. Taking 3 characters at
        // 2 from "abcdef" gives "abcde", then "cde".
        Erase(pos + n, npos);
        Erase(0, pos);
        return *this;
    }
    // A whole text is shared instead of copied.
    if (pos == 0 && n == srcLength && n != 0)
    {
        return *this = src;
    }
    // A length of 0 makes Reserve drop the old text, so the result is empty. Otherwise it leaves a
    // shared block to src, whose bytes stay valid for the copy.
    if (!Reserve(n, true))
    {
        return *this;
    }
    std::memcpy(text, src.text + pos, n);
    SetLengthUnchecked(n);
    return *this;
}

AString& AString::Erase(u32 pos, u32 count)
{
    const u32 length = GetLength();
    if (pos >= length || count == 0)
    {
        return *this;
    }
    const u32 removed = std::min(length - pos, count);
    MakePrivate();
    // Moves the tail down over the gap, and the ranges may overlap. Erasing 2 at 1 from "abcdef"
    // moves "def" and leaves "adef".
    std::memmove(text + pos, text + pos + removed, length - pos - removed);
    SetLengthUnchecked(length - removed);
    return *this;
}

AString& AString::Replace(u32 pos, u32 count, const void* bytes, u32 n)
{
    const u32 length = GetLength();
    if (pos > length)
    {
        throw RangeException::Get();
    }
    const u32 removed = std::min(length - pos, count);
    // Only the net growth counts towards the limit, as the removed characters make room first.
    if (n > removed)
    {
        ThrowIfTooLong(length, n - removed);
    }
    if (n != 0 && Aliases(bytes))
    {
        // Moving the tail would overwrite the bytes being inserted.
        const AString copy(bytes, n);
        return Replace(pos, count, copy.text, n);
    }
    if (removed == 0 && n == 0)
    {
        return *this;
    }
    if (text == nullptr)
    {
        return Append(bytes, n);
    }
    const u32 newLength = length - removed + n;
    // Comes before the capacity test, since the private copy may have less room than the shared
    // block had.
    MakePrivate();
    if (newLength > GetCapacity())
    {
        Reserve(newLength, false);
    }
    // The tail must move before the new bytes are written over it. Replacing 1 character at 2 of
    // "abcdef" by "XY" moves "def" from 3 to 4 and gives "abXYdef".
    std::memmove(text + pos + n, text + pos + removed, length - pos - removed);
    if (n != 0)
    {
        std::memcpy(text + pos, bytes, n);
    }
    SetLengthUnchecked(newLength);
    return *this;
}

s32 AString::Find(const char* s, u32 start) const
{
    const u32 length = GetLength();
    if (text == nullptr || s == nullptr || s[0] == '\0' || start >= length)
    {
        return -1;
    }
    const u32 needleLength = StrLen(s);
    // Keeps the subtraction for the last possible start from wrapping. In "banana", "an" sought
    // from 2 has its last start at 4 and is found at 3.
    if (needleLength > length - start)
    {
        return -1;
    }
    const u32 last = length - needleLength;
    for (u32 i = start; i <= last; ++i)
    {
        if (text[i] == s[0] && std::memcmp(text + i + 1, s + 1, needleLength - 1) == 0)
        {
            return s32(i);
        }
    }
    return -1;
}

bool AString::operator==(const AString& other) const
{
    const u32 length = GetLength();
    return length == other.GetLength() && std::memcmp(GetData(), other.GetData(), length) == 0;
}

bool AString::operator<(const AString& other) const
{
    const u32 length = GetLength();
    const u32 otherLength = other.GetLength();
    const int order = std::memcmp(GetData(), other.GetData(), std::min(length, otherLength));
    // When the common part is equal the shorter text comes first: "ab" before "abc".
    return order != 0 ? order < 0 : length < otherLength;
}

bool AString::LessNoCase(const AString& other) const
{
    return StrILess(GetData(), other.GetData());
}

AString::Header* AString::GetHeader() const
{
    return reinterpret_cast<Header*>(text - kHeaderSize);
}

bool AString::IsShared() const
{
    return GetExtraOwners() != 0;
}

bool AString::Aliases(const void* bytes) const
{
    // std::less_equal orders pointers into unrelated blocks too, which the built-in comparison
    // does not promise. The end of the text counts as inside.
    const std::less_equal<const char*> notAfter;
    const char* p = static_cast<const char*>(bytes);
    return text != nullptr && notAfter(text, p) && notAfter(p, text + GetLength());
}

void AString::AddOwner() const
{
    if (text != nullptr)
    {
        // Needs no ordering, because the caller already holds an owner that keeps the block alive.
        std::atomic_ref<u32>(GetHeader()->extraOwners).fetch_add(1, std::memory_order_relaxed);
    }
}

void AString::ReleaseOwner()
{
    if (text == nullptr)
    {
        return;
    }
    Header* header = GetHeader();
    const std::atomic_ref<u32> owners(header->extraOwners);
    // A sole owner is the only one who could add another, so nobody changes
    // the count under it: most texts die unshared and skip the locked decrement.
    u32 before = owners.load(std::memory_order_acquire);
    // Two last owners letting go together may both read 1 here. The subtraction then returns 1 to
    // one and 0 to the other, and the one with 0 frees the block.
    if ((before & OwnerCountMask) != 0)
        before = owners.fetch_sub(1, std::memory_order_acq_rel);
    // A count of 0 before the decrement means we were the only owner.
    if ((before & OwnerCountMask) == 0)
    {
        // The flag is taken from the value before the subtraction, because taking 1 from a count
        // of 0 borrows from the bits above it.
        if ((before & PooledBlock) != 0)
            AStringPool::Release(header);
        else
            ::operator delete(header);
    }
    text = nullptr;
}

// Needs an unshared block with room for length characters; the NUL has its own byte beyond the
// capacity.
void AString::SetLengthUnchecked(u32 length)
{
    GetHeader()->length = length;
    text[length] = '\0';
}

void AString::MakePrivate()
{
    if (text != nullptr && IsShared())
    {
        const u32 length = GetLength();
        ReplaceBuffer(length, length);
    }
}

void AString::ReplaceBuffer(u32 capacity, u32 keepBytes)
{
    // Allocating first means a throw leaves the old text untouched. The old block is released only
    // after its bytes are copied, as that may free it.
    char* fresh = AllocateBlock(capacity);
    if (keepBytes != 0)
    {
        std::memcpy(fresh, text, keepBytes);
    }
    ReleaseOwner();
    text = fresh;
    SetLengthUnchecked(keepBytes);
}

char* AString::AllocateBlock(u32 wantedCapacity)
{
    if (wantedCapacity > kMaxLength)
    {
        throw RangeException::Get();
    }
    // Setting bit 32 gives at least 33 bytes and never fewer than asked for. A wanted capacity of
    // 10 makes 11 | 32 = 43 bytes, a capacity of 42 plus the NUL.
    const u32 textBytes = (wantedCapacity + 1) | 32;
    void* block = ::operator new(std::size_t(textBytes) + kHeaderSize);
    new (block) Header{0, textBytes - 1, 0};
    char* bytes = static_cast<char*>(block) + kHeaderSize;
    bytes[0] = '\0';
    return bytes;
}

void AString::ThrowIfTooLong(u32 length, u64 growth)
{
    // Lets the total reach kMaxLength at most. Subtracting on the right side avoids a sum that
    // could wrap: at length 10, a growth of 0xFFFFFFF4 passes and 0xFFFFFFF5 throws.
    if (growth >= u64(0xFFFFFFFF) - length)
    {
        throw RangeException::Get();
    }
}

} // namespace VARO
