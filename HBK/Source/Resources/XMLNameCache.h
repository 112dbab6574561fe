#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VARO {

// Element and attribute names repeat throughout a document: each name is made
// once and shared after that, which saves an allocation (and, for the String
// tree, a decode) per use. A fixed number of entries, each holding the last
// name that hashed to it, so a document of ever-new names costs little more
// than it did without the cache.
template <class Text>
class XMLNameCache
{
public:
    static constexpr size_t SlotCount = 256;
    static constexpr size_t MaximumLength = 64;

    // `make(bytes, length)` makes the text of a name not held yet.
    template <class Make>
    Text Get(const char* name, Make&& make)
    {
        const std::string_view bytes(name);
        if (bytes.size() > MaximumLength)
            return make(bytes.data(), bytes.size());
        if (entries.empty())
            entries.resize(SlotCount);
        Slot& slot = entries[SlotOf(bytes)];
        if (slot.used && slot.bytes == bytes)
            return slot.text;
        slot.text = make(bytes.data(), bytes.size());
        slot.bytes.assign(bytes);
        slot.used = true;
        return slot.text;
    }

private:
    struct Slot
    {
        std::string bytes;
        Text text;
        bool used = false;
    };

    static size_t SlotOf(std::string_view bytes)
    {
        uint32_t hash = 2166136261u;
        for (const char byte : bytes)
            hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
        return (hash ^ (hash >> 16)) % SlotCount;
    }

    std::vector<Slot> entries;
};

} // namespace VARO
