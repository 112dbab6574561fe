/*
 * Builds a zip archive in memory for tests. One pass over the members fills two buffers: the local
 * headers with their data, and the central directory that points back at them. The end record
 * needs the final size of both, so it is written last.
 */
#pragma once

#include "Base/Types.h"
#include "Storage/Zip/ZipCrc32.h"

#include <string>
#include <utility>
#include <vector>

namespace VARO::Testing {

using ZipMembers = std::vector<std::pair<std::string, std::string>>;

// A zip archive with its members stored as they are; a name ending in "/" is a folder.
// Names are written as given, so a test can make archives no tool would.
inline std::string StoredZip(const ZipMembers& members)
{
    std::string local;
    std::string central;
    // Zip numbers are little-endian: 0x1234 becomes the bytes 34 12.
    const auto put16 = [](std::string& out, unsigned value) {
        out += char(value & 0xFF);
        out += char((value >> 8) & 0xFF);
    };
    const auto put32 = [&](std::string& out, u32 value) {
        put16(out, value & 0xFFFF);
        put16(out, value >> 16);
    };
    for (const auto& [name, data] : members)
    {
        // Taken before the member is appended, so it is where its local header starts: 0 for the
        // first, then 33 after a member "a" holding "bc" (30 header bytes + 1 + 2).
        const u32 offset = u32(local.size());
        const u32 crc = ZipCrc32::Compute(data.data(), data.size());
        local += "PK\x03\x04";
        put16(local, 20);
        put16(local, 0);
        put16(local, 0);
        put32(local, 0);
        put32(local, crc);
        put32(local, u32(data.size()));
        put32(local, u32(data.size()));
        put16(local, unsigned(name.size()));
        put16(local, 0);
        local += name + data;
        central += "PK\x01\x02";
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, crc);
        put32(central, u32(data.size()));
        put32(central, u32(data.size()));
        put16(central, unsigned(name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // 0x10 is the DOS folder attribute. `back()` needs a name that is not empty.
        put32(central, name.back() == '/' ? 0x10 : 0);
        put32(central, offset);
        central += name;
    }
    std::string end = "PK\x05\x06";
    put16(end, 0);
    put16(end, 0);
    put16(end, unsigned(members.size()));
    put16(end, unsigned(members.size()));
    put32(end, u32(central.size()));
    // The central directory starts where the local part ends.
    put32(end, u32(local.size()));
    put16(end, 0);
    return local + central + end;
}

} // namespace VARO::Testing
