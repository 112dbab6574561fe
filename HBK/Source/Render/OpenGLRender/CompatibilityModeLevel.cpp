/*
 * Loads and stores the compatibility level as decimal text in the preferences. Reading falls back
 * to 0 for a missing or unusable value, and neither direction fails when there are no preferences.
 */
#include "Render/OpenGLRender/CompatibilityModeLevel.h"

#include "Base/Preferences.h"
#include "Base/String.h"

namespace VARO {

namespace {

const char* const kPreferenceKey = "CompatibilityModeLevel";

// An unsigned decimal at the start of the text; 0 when there is none or it overflows.
u32 ParseLevel(const String& text)
{
    u64 value = 0;
    u32 digits = 0;
    for (u32 i = 0; i < text.GetLength() && String::IsDigit(text.GetAt(i)); ++i, ++digits)
    {
        // Checking the limit after each digit keeps the 64-bit value itself from overflowing. The
        // text "40x" gives 40, while "x40" gives 0.
        value = value * 10 + static_cast<u64>(text.GetAt(i) - u'0');
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    return digits == 0 ? 0 : static_cast<u32>(value);
}

} // namespace

u32 ReadCompatibilityModeLevel()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String value;
    if (!preferences || !preferences->GetPreference(String(kPreferenceKey), value))
        return 0;
    return ParseLevel(value);
}

void WriteCompatibilityModeLevel(u32 level)
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (!preferences)
        return;
    String value;
    value.Append(level);
    preferences->SetPreference(String(kPreferenceKey), value);
}

} // namespace VARO
