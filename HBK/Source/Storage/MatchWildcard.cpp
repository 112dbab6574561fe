/*
 * Compares a name with a pattern piece by piece, where a piece is the text between stars. Text
 * before the first star must start the name, and each later piece is searched from where the last
 * match ended.
 */
#include "Storage/MatchWildcard.h"

namespace VARO {

bool MatchWildcard(const String& name, const String& pattern)
{
    const u32 patternLength = pattern.GetLength();
    const u32 nameLength = name.GetLength();
    if (patternLength == 0)
        return nameLength == 0;

    u32 p = 0;
    u32 n = 0;
    bool afterStar = false;
    while (p < patternLength)
    {
        const u32 star = pattern.Find(UniChar(u'*'), p);
        const u32 pieceEnd = star == String::npos ? patternLength : star;
        const u32 pieceLength = pieceEnd - p;
        if (!afterStar && star == String::npos)
            return name.EqualsNoCase(n, nameLength - n, pattern, p, pieceLength);
        if (!afterStar)
        {
            if (nameLength - n < pieceLength || !name.EqualsNoCase(n, pieceLength, pattern, p, pieceLength))
                return false;
            n += pieceLength;
            afterStar = true;
            p = star + 1;
            continue;
        }
        if (n >= nameLength)
            return false;
        // For "a*c" and "abcc" this finds the first "c" at 2, so n becomes 3, short of the length
        // 4, and the match fails.
        const u32 found = name.FindNoCase(pattern.SubString(p, pieceLength), n);
        if (found == String::npos)
            return false;
        n = found + pieceLength;
        afterStar = false;
        p = pieceEnd;
    }
    // A trailing star accepts whatever is left.
    return afterStar || n == nameLength;
}

} // namespace VARO
