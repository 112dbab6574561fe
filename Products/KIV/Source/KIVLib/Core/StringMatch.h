#pragma once

#include "Base/Object.h"
#include "Base/String.h"
#include "Base/Types.h"

#include <vector>

namespace VARO {

// Approximate substring search: whether the whole pattern occurs somewhere in a text at a
// weighted edit cost. Digits, "x" and "/" cost twice as much to miss, add or change as
// other characters, white space one less.
class StringMatch : public virtual Object
{
public:
    explicit StringMatch(const String& pattern);

    bool Match(const String& text, u8 maxCost);
    const String& GetPattern() const { return pattern; }

private:
    static bool IsSpecial(UniChar c);
    // The cost of leaving out or adding a character.
    static u32 SkipCost(bool special, bool space) { return (special ? 4u : 2u) - (space ? 1u : 0u); }

    String pattern;
    // Two rows of cells, wide enough that a long pattern cannot overflow them.
    std::vector<u32> rows;
    std::vector<u8> patternIsSpace;
    std::vector<u8> patternIsSpecial;
    u32 rowLength;
    u32 patternLength;
};

} // namespace VARO
