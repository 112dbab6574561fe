/*
 * Finds the manual page of a language below the resources folder and reads the privacy address
 * from the preferences.
 */
#include "KIVLib/Core/HelpLocations.h"

#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr u32 kResourcesFolder = 8;

// Only ASCII letters pass, so no dot or path separator can get into the folder name: "en" is
// accepted, "e" and "en-US" are not.
bool IsLanguageCode(const String& language)
{
    const u32 length = language.GetLength();
    if (length < 2 || length > 3)
        return false;
    for (u32 index = 0; index < length; ++index)
    {
        const char16_t c = language.GetAt(index);
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

} // namespace

bool GetManualPath(const String& language, Path& path)
{
    if (!IsLanguageCode(language))
        return false;
    const RefPointer<Directory> resources = Platform::Get().GetSpecialDirectory(kResourcesFolder, true);
    if (!resources)
        return false;
    String folder = language;
    folder.Append("-manual");
    String file = folder;
    file.Append(".html");
    BasicArray<String> components;
    components.Append(String("Help"));
    components.Append(folder);
    components.Append(file);
    // Built in a local, so a failed Append leaves the caller's path unchanged.
    Path manual;
    manual.SetFromElement(resources.Get());
    if (!manual.Append(components))
        return false;
    path = manual;
    return true;
}

String GetPrivacyPolicyURL()
{
    String url;
    const RefPointer<Preferences> preferences = Preferences::Get();
    // Without a preferences object the string is returned as it was created.
    if (preferences)
        preferences->GetPreference(String("PrivacyPolicyURL"), url);
    return url;
}

} // namespace VARO
