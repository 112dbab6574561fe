/*
 * Turns raw input bytes into texts and tells which texts XML can carry. SplitAtZeros cuts the
 * input and hands each piece to FromBytes, so the length cap holds for each piece, not for their
 * sum.
 */
#include "Support/FuzzText.h"

#include "Base/TextEncoding.h"

namespace VARO {
namespace Fuzz {

String FuzzText::FromBytes(const std::uint8_t* data, std::size_t size, u32 maximumLength)
{
    // Comparing before the cast keeps a size beyond 32 bits from wrapping to a small count.
    const u32 count = size < maximumLength ? static_cast<u32>(size) : maximumLength;
    String text = DecodeString(TextEncoding::UTF8, data, count);
    // An empty result from a non-empty input is taken as refused UTF-8. An odd last byte makes no
    // unit: 7 bytes give 3.
    if (text.IsEmpty() && count > 0)
        text = DecodeString(TextEncoding::UTF16LittleEndian, data, count / 2);
    return text;
}

std::vector<String> FuzzText::SplitAtZeros(const std::uint8_t* data, std::size_t size, u32 maximumLength)
{
    std::vector<String> texts;
    std::size_t start = 0;
    // The index runs one past the last byte so that the end closes the final text; an input of
    // size 0 gives one empty text.
    for (std::size_t i = 0; i <= size; ++i)
    {
        if (i == size || data[i] == 0)
        {
            texts.push_back(FromBytes(data + start, i - start, maximumLength));
            start = i + 1;
        }
    }
    return texts;
}

bool FuzzText::IsXMLText(const String& text)
{
    for (u32 i = 0; i < text.GetLength(); ++i)
    {
        const UniChar unit = text.GetAt(i);
        if (unit < 0x20 && unit != 0x9 && unit != 0xA && unit != 0xD)
            return false;
        if (unit == 0xFFFE || unit == 0xFFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            if (i + 1 >= text.GetLength() || text.GetAt(i + 1) < 0xDC00 || text.GetAt(i + 1) > 0xDFFF)
                return false;
            // Steps over the low surrogate just matched, which would otherwise be refused as a
            // lone one.
            ++i;
        }
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
        {
            return false;
        }
    }
    return true;
}

} // namespace Fuzz
} // namespace VARO
