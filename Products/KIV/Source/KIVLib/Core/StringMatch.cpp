/*
 * Computes a weighted edit distance between a pattern and the best-fitting stretch of a text. It
 * keeps two rows, one cell per pattern prefix, and swaps them after each text character. The
 * constructor classifies the pattern's characters once, so one object can be matched against many
 * texts.
 */
#include "KIVLib/Core/StringMatch.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr u32 CostCap = 100;

} // namespace

StringMatch::StringMatch(const String& text)
    : pattern(text), rowLength(text.GetLength() + 1), patternLength(text.GetLength())
{
    rows.resize(2 * static_cast<size_t>(rowLength), 0);
    patternIsSpace.resize(patternLength);
    patternIsSpecial.resize(patternLength);
    for (u32 i = 0; i < patternLength; ++i)
    {
        patternIsSpace[i] = pattern.IsWhitespaceAt(i) ? 1 : 0;
        patternIsSpecial[i] = IsSpecial(pattern.GetAt(i)) ? 1 : 0;
    }
}

bool StringMatch::IsSpecial(UniChar c)
{
    return c == u'/' || c == u'x' || String::IsDigit(c);
}

bool StringMatch::Match(const String& text, u8 maxCost)
{
    const u32 n = text.GetLength();
    const u32 m = patternLength;
    u32 best = std::min<u32>(2 * std::max(m, n), CostCap);
    if (n == 0)
        return best <= maxCost;

    u32* previous = rows.data();
    u32* current = rows.data() + rowLength;
    // Before any text is read, a prefix of i characters costs 2 each, whatever their kind.
    for (u32 i = 0; i <= m; ++i)
        previous[i] = 2 * i;
    // Cell 0 stays 0 in both rows, which lets a match start anywhere in the text.
    current[0] = 0;

    for (u32 j = 0; j < n; ++j)
    {
        const UniChar c = text.GetAt(j);
        const bool textSpecial = IsSpecial(c);
        const bool textSpace = String::IsWhitespace(c);
        for (u32 i = 0; i < m; ++i)
        {
            if (c == pattern.GetAt(i))
            {
                current[i + 1] = previous[i];
                continue;
            }
            const bool special = patternIsSpecial[i] != 0;
            const bool space = patternIsSpace[i] != 0;
            const u32 skipPattern = std::min(current[i] + SkipCost(special, space), CostCap);
            const u32 skipText = previous[i + 1] + SkipCost(textSpecial, textSpace);
            const bool plain = !special && !space && !textSpecial && !textSpace;
            // Finding "ab" in "ac" costs 2, while "2x4" in "2x6" costs 4.
            const u32 substitute = previous[i] + (plain ? 2 : 4);
            current[i + 1] = std::min({skipPattern, skipText, substitute});
        }
        best = std::min(best, current[m]);
        // best only ever falls, so the rest of the text cannot change the answer.
        if (best <= maxCost)
            return true;
        std::swap(previous, current);
    }
    return best <= maxCost;
}

} // namespace VARO
