#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/Types.h"
#include "Storage/Attributes.h"
#include "Storage/ShareModeCounts.h"
#include "Storage/Times.h"

namespace VARO {

// One member of a zip archive: the values of its central record, and while
// it is open the handles' shared state and its data in memory.
class ZipFileHeader : public Object
{
public:
    // One block of the member's data; the member's data is the blocks in order.
    struct FileDataSegment
    {
        u32 offset = 0;
        u32 length = 0;
        u8* data = nullptr;
        bool owned = true;
    };

    static constexpr u16 FlagEncrypted = 0x0001;
    static constexpr u16 FlagDataDescriptor = 0x0008;
    static constexpr u16 FlagUtf8Name = 0x0800;
    static constexpr u16 MethodStored = 0;
    static constexpr u16 MethodDeflated = 8;
    static constexpr u32 DataDescriptorSize = 12;
    // Most writers put this signature before the descriptor's twelve bytes.
    static constexpr u32 DataDescriptorSignature = 0x08074B50;
    static constexpr u32 SegmentGranularity = 8192;

    ZipFileHeader() = default;
    ~ZipFileHeader() override;
    ZipFileHeader(const ZipFileHeader&) = delete;
    ZipFileHeader& operator=(const ZipFileHeader&) = delete;

    bool IsEncrypted() const { return (flags & FlagEncrypted) != 0; }
    bool HasDataDescriptor() const { return (flags & FlagDataDescriptor) != 0; }
    // Bytes of stored data after the local header, descriptor included.
    u64 GetStoredExtent() const { return u64(compressedSize) + (HasDataDescriptor() ? descriptorSize : 0); }
    // Whether the uncompressed size is believable for the stored bytes, so
    // that a hostile record cannot make us allocate gigabytes.
    bool HasPlausibleSizes() const;
    bool IsOpen() const { return handles.GetOpenHandles() > 0; }

    // Data in memory.
    bool HasData() const { return !segments.IsEmpty(); }
    u64 GetCapacity() const;
    // Appends blocks for at least `size` more bytes; their bytes are undefined.
    bool AppendCapacity(u64 size);
    // Frees the blocks that begin at or after `size`.
    void TrimSegments(u64 size);
    void FreeSegments();
    void CopyOut(u64 position, u64 count, void* buffer) const;
    void CopyIn(u64 position, u64 count, const void* data);
    void Zero(u64 from, u64 to);
    // The finished CRC-32 of the first uncompressedSize bytes in memory.
    u32 ComputeCrc() const;

    // The most bytes that member blocks of the whole process held at once
    // since the last reset; shows what hostile archives can make us allocate.
    static u64 GetPeakBlockBytes();
    static void ResetPeakBlockBytes();

    u32 centralOffset = 0;
    u16 versionMadeBy = 20;
    u16 versionNeeded = 20;
    u16 flags = 0;
    u16 method = MethodStored;
    u32 crc32 = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;
    u32 localOffset = 0;
    // Bytes of the data descriptor when flags bit 3 is set: 12, or 16 with its signature.
    u32 descriptorSize = DataDescriptorSize;
    Times times;
    Attributes attributes = 0;
    u32 dataOffset = 0;
    BasicArray<FileDataSegment> segments;
    bool dirty = false;
    ShareModeCounts handles;

private:
    bool AllocateBlocks(u64 size);
    bool AllocateBlock(u64 size);
};

} // namespace VARO
