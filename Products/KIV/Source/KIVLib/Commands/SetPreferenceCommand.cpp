/*
 * Writes a fixed key and text to the application's preferences on each run, and does nothing while
 * there are no preferences.
 */
#include "KIVLib/Commands/SetPreferenceCommand.h"

#include "Base/Preferences.h"

namespace VARO {

SetPreferenceCommand::SetPreferenceCommand(const String& preferenceKey, const String& preferenceValue)
    : Command(true, false), key(preferenceKey), value(preferenceValue)
{
}

void SetPreferenceCommand::Do()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (preferences)
        preferences->SetPreference(key, value);
}

} // namespace VARO
