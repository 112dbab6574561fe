/*
 * Builds the table of default preferences, with numbers and switches stored as text like the rest.
 * Most entries are fixed, but the document folders and the privacy address are worked out from the
 * platform's folders at the time of the call. Filling the table therefore also touches the disk,
 * as the document folders are created when missing.
 */
#include "KIVLib/Core/DefaultPreferences.h"

#include "Base/Platform.h"
#include "KIVLib/Core/HelpLocations.h"
#include "Storage/Path.h"
#include "Storage/Directory.h"

namespace VARO {

namespace {

constexpr u32 kDocumentsFolder = 3;

// No service host is built in: with the address empty the start stays offline, and
// the start-up call is off by default too ("DoServerCall"), so nothing is contacted
// without the user's consent.
const char* const kInitialiseURL = "";

// Joins two numbers with one space, the form in which the window sizes and origin are stored.
String Vector(float x, float y)
{
    String text;
    text.Append(x);
    text.Append(u' ');
    text.Append(y);
    return text;
}

void Assign(PreferenceValueMap& defaults, const char* key, const String& value)
{
    defaults[String(key)] = value;
}

// Lets the table below pass plain literals; the value is turned into a String and handed to the
// overload above.
void Assign(PreferenceValueMap& defaults, const char* key, const char* value)
{
    Assign(defaults, key, String(value));
}

// The folder's full path, made when missing; empty when it cannot be had.
String OpenOrCreateFolder(Directory* documents, const char* path)
{
    const RefPointer<Directory> folder = documents->OpenDirectory(String(path), true);
    return folder ? folder->GetName(true) : String();
}

// Each folder is handled by itself: if one cannot be had, its key is left out and the other is
// still assigned. Without a Documents folder both keys are left out.
void AssignDocumentFolders(PreferenceValueMap& defaults)
{
    const RefPointer<Directory> documents = Platform::Get().GetSpecialDirectory(kDocumentsFolder, true);
    if (!documents)
        return;
    const String models = OpenOrCreateFolder(documents.Get(), "VARO Creations/Models");
    // An empty path is not assigned, so the map gets no entry for a folder that could not be
    // opened.
    if (!models.IsEmpty())
        Assign(defaults, "UserModelDirectory", models);
    const String instructions = OpenOrCreateFolder(documents.Get(), "VARO Creations/Building Instructions");
    if (!instructions.IsEmpty())
        Assign(defaults, "UserBIDirectory", instructions);
}

// The shipped manual's privacy section as a file URL; empty without a resources folder.
String PrivacySectionURL()
{
    Path manual;
    // Takes the English manual whatever language is set, in line with the "language" default of
    // "en".
    if (!GetManualPath(String("en"), manual))
        return String();
    const String native = Platform::PathToNativePath(manual.GetString(true));
    String url("file://");
    // Escapes one character at a time, so a folder "My App#1" becomes "My%20App%231". The percent
    // sign is escaped as well: a folder really named "a%20b" becomes "a%2520b" and decodes back to
    // its own name.
    for (u32 index = 0; index < native.GetLength(); ++index)
    {
        const UniChar c = native.GetAt(index);
        // The characters that would end or change the meaning of the path part.
        if (c == u' ')
            url.Append("%20");
        else if (c == u'#')
            url.Append("%23");
        else if (c == u'%')
            url.Append("%25");
        else if (c == u'?')
            url.Append("%3F");
        else
            url.Append(c);
    }
    // Added after the loop, because its "#" has to stay a fragment mark and would otherwise turn
    // into "%23".
    url.Append("#privacy");
    return url;
}

} // namespace

// Assigning a key again replaces its value, so entries already in the map under these keys are
// overwritten, while other keys are left alone.
void SetDefaultPreferences(PreferenceValueMap& defaults)
{
    Assign(defaults, "mainWindowSize", Vector(1024, 768));
    Assign(defaults, "mainWindowMinSize", Vector(1024, 768));
    Assign(defaults, "mainWindowOrigin", Vector(0, 0));
    Assign(defaults, "language", "en");
    Assign(defaults, "initialiseFabrikorURL", kInitialiseURL);
    Assign(defaults, "userPalettesDirName", "Palettes");
    Assign(defaults, "userBrickDBDirName", "db");
    Assign(defaults, "ShowStartHelp", "1");
    Assign(defaults, "repeatPaste", "0");
    Assign(defaults, "ShowBrickReorientation", "1");
    Assign(defaults, "SortByIdOnly", "0");
    Assign(defaults, "PlaySound", "1");
    Assign(defaults, "SHOWBRICKCOUNTS", "1");
    Assign(defaults, "UseShadersInScene", "1");
    Assign(defaults, "UseShadersInPalette", "1");
    Assign(defaults, "SHOWTOOLTIPS", "1");
    Assign(defaults, "AllowMultipleKIVInstances", "0");
    Assign(defaults, "ThemeAccess", "");
    Assign(defaults, "SubstitutionTransparency", "0.5");
    Assign(defaults, "ShowCompatibilityModeWarningAtStartup", "1");
    Assign(defaults, "ShowHideSlideDuration", "500");
    Assign(defaults, "UseRoundEdges", "0");
    Assign(defaults, "SelectedPostProcessingEffect", "0");
    Assign(defaults, "LDrawMapFile", "ldraw.xml");
    Assign(defaults, "SHOWINFOFIELD", "1");
    Assign(defaults, "INVERTEDCAMERAX", "0");
    Assign(defaults, "INVERTEDCAMERAY", "0");
    Assign(defaults, "Cleanup", "0");
    // Not a plain assignment: this is the step that may create folders in the user's Documents.
    AssignDocumentFolders(defaults);
    Assign(defaults, "DoServerCall", "0");
    Assign(defaults, "DoStartupChecks", "1");
    Assign(defaults, "DeveloperMode", "0");
    Assign(defaults, "ShowExtendedBrickToolTip", "0");
    Assign(defaults, "IgnorePatching", "0");
    Assign(defaults, "ForcePatching", "0");
    Assign(defaults, "BRICKTOOLTIP", "0");
    Assign(defaults, "ZoomToSelection", "0");
    Assign(defaults, "LoadAssemblies", "1");
    Assign(defaults, "LoadMostRecentModel", "0");
    Assign(defaults, "QAMode", "0");
    Assign(defaults, "PalettePath", "");
    Assign(defaults, "UserPalettesPath", "UserPalettes");
    Assign(defaults, "verbose", "0");
    // Worked out on each call from where the resources folder is now, so the address follows the
    // installation.
    Assign(defaults, "PrivacyPolicyURL", PrivacySectionURL());
}

} // namespace VARO
