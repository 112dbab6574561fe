#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace VARO {

// Element and attribute names repeat throughout a document: each name is made
// once and shared after that, which saves an allocation (and, for the String
// tree, a decode) per use. A fixed number of entries, each holding the last
// name that hashed to it, so a document of ever-new names costs little more
// than it did without the cache. The parser hands out most names from the
// same addresses again and again, so a name is first looked for where it was
// last seen, which spares hashing it.
template <class Text>
class XMLNameCache
{
public:
    static constexpr size_t SlotCount = 256;
    static constexpr size_t MaximumLength = 64;

    // `make(bytes, length)` makes the text of a name not held yet. The text
    // stays until the next call.
    template <class Make>
    Text& Get(const char* name, Make&& make)
    {
        if (entries.empty())
        {
            entries.resize(SlotCount);
            seen.resize(SlotCount);
        }
        Seen& last = seen[AddressSlotOf(name)];
        // The slot may hold another name by now.
        if (last.address == name && std::strcmp(last.slot->bytes.c_str(), name) == 0)
            return last.slot->text;
        const std::string_view bytes(name);
        if (bytes.size() > MaximumLength)
        {
            uncached = make(bytes.data(), bytes.size());
            return uncached;
        }
        Slot& slot = entries[SlotOf(bytes)];
        if (!slot.used || slot.bytes != bytes)
        {
            slot.text = make(bytes.data(), bytes.size());
            slot.bytes.assign(bytes);
            slot.used = true;
        }
        last = Seen{name, &slot};
        return slot.text;
    }

private:
    struct Slot
    {
        std::string bytes;
        Text text;
        bool used = false;
    };

    struct Seen
    {
        const char* address = nullptr;
        Slot* slot = nullptr;
    };

    static size_t AddressSlotOf(const char* name)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(name);
        return ((address >> 3) ^ (address >> 11)) % SlotCount;
    }

    static size_t SlotOf(std::string_view bytes)
    {
        uint32_t hash = 2166136261u;
        for (const char byte : bytes)
            hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
        return (hash ^ (hash >> 16)) % SlotCount;
    }

    std::vector<Slot> entries;
    std::vector<Seen> seen;
    Text uncached;
};

} // namespace VARO
