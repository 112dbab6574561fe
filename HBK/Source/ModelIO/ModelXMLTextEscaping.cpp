/*
 * Escapes UTF-16 text for XML in a single pass. Units that need no change are gathered into runs
 * and copied together, while the others are replaced one at a time.
 */
#include "ModelIO/ModelXMLTextEscaping.h"

namespace VARO {

namespace {

constexpr UniChar ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(UniChar unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(UniChar unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The units XML 1.0 cannot hold outside a surrogate pair.
bool IsForbiddenUnit(UniChar unit)
{
    return (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit == 0xFFFE ||
           unit == 0xFFFF;
}

// Null means the unit has no entity or reference here; it may still be one that XML forbids, which
// the caller tests next.
const char* GetReplacement(UniChar unit, bool inAttribute)
{
    switch (unit)
    {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'\'':
        return "&apos;";
    case u'"':
        return "&quot;";
    case u'\r':
        return "&#13;";
    case u'\t':
        return inAttribute ? "&#9;" : nullptr;
    case u'\n':
        return inAttribute ? "&#10;" : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

// For "a<b" the run "a" is flushed at index 1, "&lt;" follows, and the last flush adds "b". `out`
// and `value` must be different strings, as `units` points into `value` while `out` grows.
void AppendEscapedXMLText(String& out, const String& value, bool inAttribute)
{
    const UniChar* units = value.GetUTF16();
    const u32 length = value.GetLength();
    u32 runStart = 0;
    // Does not move runStart; the caller sets it past the replaced unit.
    auto flushRun = [&](u32 end) {
        if (end > runStart)
            out.Append(String(units + runStart, end - runStart));
    };
    for (u32 i = 0; i < length; ++i)
    {
        const UniChar unit = units[i];
        if (const char* replacement = GetReplacement(unit, inAttribute))
        {
            flushRun(i);
            out.Append(replacement);
            runStart = i + 1;
        }
        else if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1]))
        {
            // Steps over the low half, so the pair stays in the run and the half is not taken for
            // a lone surrogate.
            ++i;
        }
        else if (IsForbiddenUnit(unit) || IsHighSurrogate(unit) || IsLowSurrogate(unit))
        {
            flushRun(i);
            out.Append(ReplacementCharacter);
            runStart = i + 1;
        }
    }
    flushRun(length);
}

} // namespace VARO
