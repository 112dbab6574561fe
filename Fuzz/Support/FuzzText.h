#pragma once

#include "Base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VARO {
namespace Fuzz {

// Text a user could type or paste, made from input bytes: UTF-8 when they are
// valid UTF-8, else UTF-16 units as they come (lone surrogates included).
class FuzzText
{
public:
    static String FromBytes(const std::uint8_t* data, std::size_t size, u32 maximumLength);
    // The input cut at its zero bytes into texts, each made as FromBytes makes one: n zero
    // bytes give n + 1 texts, empty ones included.
    static std::vector<String> SplitAtZeros(const std::uint8_t* data, std::size_t size, u32 maximumLength);
    // Whether XML 1.0 can hold the text (no control characters but tab, LF
    // and CR; no lone surrogates; no U+FFFE or U+FFFF).
    static bool IsXMLText(const String& text);
};

} // namespace Fuzz
} // namespace VARO
