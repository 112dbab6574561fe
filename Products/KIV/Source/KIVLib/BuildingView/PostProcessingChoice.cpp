/*
 * Reads the stored effect number and picks the matching list entry.
 */
#include "KIVLib/BuildingView/PostProcessingChoice.h"

#include "Base/Preferences.h"
#include "Base/String.h"
#include "Base/ValueText.h"

#include <algorithm>

namespace VARO {

u32 PostProcessingChoice::ReadSelectedNumber()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    u32 number = 0;
    if (!preferences || !preferences->GetPreference(String(kPreference), text) || !FromString(number, text))
        return 0;
    return number;
}

PostProcessingEffect*
PostProcessingChoice::Select(u32 number, const BasicArray<RefPointer<PostProcessingEffect>>& effects)
{
    // With three effects, 2 picks index 1 and 7 is cut to 3, index 2; an empty list cuts every
    // number to 0.
    const u32 entry = std::min(number, effects.GetSize());
    return entry == 0 ? nullptr : effects[entry - 1].Get();
}

} // namespace VARO
