/*
 * Loads a run-length encoded bitmap and answers point queries without ever unpacking it.
 * LoadFromBMP has ReadHeader validate the header, then keeps everything from the pixel offset to
 * the end of the file. Contains turns a point into a column and row, and FindValue decodes the
 * stream from its start until it reaches or passes that pixel. A lookup therefore costs more the
 * higher up in the image it lies.
 */
#include "UI/BitmapMask.h"

#include "Base/LittleEndian.h"
#include "Base/RefPointer.h"
#include "Storage/File.h"
#include "UI/BitmapMaskFactory.h"

namespace VARO {

namespace {

constexpr u8 SignatureFirst = 0x42;
constexpr u8 SignatureSecond = 0x4D;
constexpr u32 InfoHeaderSize = 40;
constexpr u32 IndexedBits = 8;
constexpr u32 RunLength8 = 1;
// The header stores the file size in 32 bits, so a larger file could not match it.
constexpr u64 LargestFileSize = 0xFFFFFFFFull;

// The absolute value of a signed size; INT32_MIN has one too.
u32 AbsoluteSize(u32 stored)
{
    // Widened before negating: 0x80000000 becomes 2147483648, while its negation in 32 signed bits
    // would overflow.
    const s64 value = static_cast<s32>(stored);
    return static_cast<u32>(value < 0 ? -value : value);
}

} // namespace

void BitmapMask::FinalRelease()
{
    // The mask leaves its factory before the base class finishes the release, while its members
    // are still intact.
    if (factory)
    {
        factory->RemoveMask(this);
        factory = nullptr;
    }
    Object::FinalRelease();
}

// The header is checked before the stream is read, so a large file with a
// bad header costs no allocation.
bool BitmapMask::LoadFromBMP(const Path& path)
{
    RefPointer<File> file = path.OpenFile(ModeRead | ModeShareRead, false);
    if (!file)
        return false;
    u8 header[HeaderSize];
    if (!file->ReadAt(0, HeaderSize, header, nullptr))
        return false;
    const u64 fileSize = file->GetSize();
    if (fileSize > LargestFileSize)
        return false;
    float newWidth = 0.0f;
    float newHeight = 0.0f;
    u32 dataOffset = 0;
    if (!ReadHeader(header, fileSize, newWidth, newHeight, dataOffset))
        return false;
    // ReadHeader guarantees that the offset is not past the end, so the subtraction cannot wrap.
    // If both are equal the stream is empty and lookups give 0.
    std::vector<u8> stream(static_cast<size_t>(fileSize - dataOffset));
    if (!stream.empty() && !file->ReadAt(dataOffset, stream.size(), stream.data(), nullptr))
        return false;
    // Members change after the last step that can fail, which keeps the previous image on failure.
    width = newWidth;
    height = newHeight;
    data.swap(stream);
    name = path.GetName();
    return true;
}

bool BitmapMask::ReadHeader(const u8* header, u64 fileSize, float& newWidth, float& newHeight,
                            u32& dataOffset) const
{
    if (header[0] != SignatureFirst || header[1] != SignatureSecond)
        return false;
    if (LittleEndian::Read16(header + 26) != 1 || LittleEndian::Read32(header + 14) != InfoHeaderSize)
        return false;
    if (LittleEndian::Read32(header + 2) != fileSize)
        return false;
    if (LittleEndian::Read16(header + 28) != IndexedBits || LittleEndian::Read32(header + 30) != RunLength8)
        return false;
    // Signs are dropped, so a stored height of -20 counts as 20 rows.
    const u32 absoluteWidth = AbsoluteSize(LittleEndian::Read32(header + 18));
    const u32 absoluteHeight = AbsoluteSize(LittleEndian::Read32(header + 22));
    if (absoluteWidth == 0 || absoluteHeight == 0)
        return false;
    dataOffset = LittleEndian::Read32(header + 10);
    if (dataOffset > fileSize)
        return false;
    newWidth = static_cast<float>(absoluteWidth);
    newHeight = static_cast<float>(absoluteHeight);
    return true;
}

u8 BitmapMask::Contains(const Vector2& point) const
{
    // Written so that a coordinate that is not a number fails too.
    if (!(point.x >= 0.0f && point.y >= 0.0f && point.x < width && point.y < height))
        return 0;
    // The range check precedes the casts, which would be undefined for huge values. They truncate:
    // (3.9, 0.2) is column 3, row 0.
    return FindValue(static_cast<s64>(point.x), static_cast<s64>(point.y));
}

// Rows are stored from the bottom up; every count is checked against the
// end of the stream before it is trusted.
u8 BitmapMask::FindValue(s64 column, s64 row) const
{
    const u64 size = data.size();
    // Row 0 is the top, so an image 10 high starts at row 9 and counts down.
    s64 currentRow = static_cast<s64>(height) - 1;
    s64 currentColumn = 0;
    u64 position = 0;
    while (position + 2 <= size)
    {
        const u8 count = data[position];
        const u8 value = data[position + 1];
        position += 2;
        if (count != 0)
        {
            // No lower bound is needed: on the wanted row, anything further left has already
            // returned. From column 0, the pair 3, 7 gives 7 for columns 0 to 2.
            if (currentRow == row && column < currentColumn + count)
                return value;
            currentColumn += count;
            continue;
        }
        switch (value)
        {
        // Ends the row. If the wanted row ended before its column, `currentRow` is now below `row`
        // for good and the walk finishes with 0.
        case 0:
            --currentRow;
            currentColumn = 0;
            if (currentRow < 0)
                return 0;
            break;
        case 1:
            return 0;
        // Jumps right and up without drawing. A pixel in the skipped part has no value: from
        // column 2, a jump of 5 to the right leaves columns 2 to 6 at 0.
        case 2: {
            if (position + 2 > size)
                return 0;
            const u8 right = data[position];
            const u8 up = data[position + 1];
            position += 2;
            currentRow -= up;
            if (currentRow < row)
                return 0;
            currentColumn += right;
            if (currentRow == row && column < currentColumn)
                return 0;
            break;
        }
        default: {
            const u64 literalCount = value;
            if (currentRow == row && column < currentColumn + value)
            {
                const u64 index = position + static_cast<u64>(column - currentColumn);
                // A literal block cut off by the end of the stream yields 0.
                return index < size ? data[index] : 0;
            }
            currentColumn += value;
            // Literal blocks are padded to an even length: 3 values take up 4 bytes.
            position += literalCount + (literalCount & 1);
            break;
        }
        }
    }
    return 0;
}

} // namespace VARO
