/*
 * Builds archives by hand as strings of big-endian fields, so that tests can compare or damage
 * exact bytes without using the code under test. Names go into tree records, records into data
 * chunks, chunks into containers, and the file header comes first. Inner parts are built before
 * outer ones, because the size fields are worked out from the finished content. ZokRoot and PathTo
 * also register the storage factories that opening an archive needs.
 */
#pragma once

#include "../StorageTestSupport.h"
#include "Storage/Path.h"
#include "Storage/Zok/ZokkStorageFactory.h"

#include <string>

namespace VARO {
namespace ZokTest {

// The archive factory joins the built-in ones once for all tests.
inline RefPointer<Directory> ZokRoot()
{
    StorageTest::EnsureStorageFactoriesRegistered();
    // The comma drops the result of the registration, so a refused attempt is not reported here.
    static const bool registered = (RegisterZokkStorageFactory(), true);
    (void)registered;
    return RootDirectory::Get();
}

inline Path PathTo(const String& programPath)
{
    // Called for its registration alone; the returned root is not needed.
    ZokRoot();
    Path path;
    path.Append(programPath);
    return path;
}

// Big-endian fields for hand-made archives.
inline std::string BigEndian(u64 value, int bytes)
{
    std::string out;
    // The highest byte comes first: BigEndian(0x1234, 2) gives 12 34. Bits above the given width
    // are dropped. The index is signed so that the loop can end below zero.
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

inline std::string FileHeader(u64 totalSize, u16 version = 1)
{
    // 4 + 8 + 2 + 4 bytes make an 18-byte header, and the total size counts it. The size is not
    // checked, so tests can pass a wrong one.
    return "ZOKK" + BigEndian(totalSize, 8) + BigEndian(version, 2) + BigEndian(0, 4);
}

inline std::string ChunkHeaderBytes(u16 first, u16 second, u64 totalSize, u32 flags)
{
    // 2 + 2 + 8 + 4 + 4 bytes make the 20-byte chunk header, which totalSize must include in a
    // sound chunk.
    return BigEndian(first, 2) + BigEndian(second, 2) + BigEndian(totalSize, 8) + BigEndian(flags, 4) +
           BigEndian(0, 4);
}

// A whole archive around the given top-level chunks.
inline std::string Archive(const std::string& chunks)
{
    return FileHeader(18 + chunks.size()) + chunks;
}

inline std::string Container(u16 first, u16 second, const std::string& children)
{
    // Flags 0 mark a container, and 1 a data chunk as below. With one 23-byte child the stored
    // size is 43.
    return ChunkHeaderBytes(first, second, 20 + children.size(), 0) + children;
}

inline std::string DataChunk(u16 first, u16 second, const std::string& data)
{
    return ChunkHeaderBytes(first, second, 20 + data.size(), 1) + data;
}

inline std::string Utf16Name(const std::u16string& name)
{
    // Two bytes per unit and a zero unit at the end: "a" becomes 00 61 00 00.
    std::string out;
    for (char16_t unit : name)
        out += BigEndian(unit, 2);
    return out + BigEndian(0, 2);
}

inline std::string FileRecord(const std::u16string& name, u64 size, u32 flags = 7)
{
    // The stored size is the file's size plus 20, so 5 bytes are stored as 25. The last 24 bytes
    // are its times, left zero.
    return BigEndian(2, 2) + BigEndian(flags, 4) + Utf16Name(name) + BigEndian(size + 20, 8) +
           std::string(24, '\0');
}

inline std::string DirectoryRecord(const std::u16string& name, u32 count, const std::string& children,
                                   u32 flags = 7)
{
    // The count is written as given and not taken from children, so a test can make the two
    // disagree.
    return BigEndian(1, 2) + BigEndian(flags, 4) + Utf16Name(name) + BigEndian(20, 8) + BigEndian(count, 4) +
           children;
}

// An archive whose root directory holds the given entry chunks and tree records.
inline std::string VolumeArchive(const std::string& entryChunks, u32 count, const std::string& records)
{
    // The root container {1, 1} holds the information chunk {1, 2}, the entries container {1, 3}
    // and the tree chunk {1, 5}, in that order.
    const std::string information = DataChunk(1, 2, BigEndian(1, 2) + BigEndian(0, 4));
    const std::string tree =
        BigEndian(1, 2) + BigEndian(0, 4) + Utf16Name(u"") + BigEndian(20, 8) + BigEndian(count, 4) + records;
    return Archive(Container(1, 1, information + Container(1, 3, entryChunks) + DataChunk(1, 5, tree)));
}

} // namespace ZokTest
} // namespace VARO
