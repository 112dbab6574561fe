/*
 * Turns the mapping file into lookup tables for an LDraw import or export. LocateMappingFile
 * builds the path, then LoadForImport or LoadForExport empties its four tables and wraps them in a
 * context for its direction. Both hand that context to Parse, which reads the file whole and lets
 * the context's handlers receive the XML elements.
 */
#include "ModelIO/LdrawMapXMLLoader.h"

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "ModelIO/LDrawQBZContext.h"
#include "ModelIO/LDrawQBZLoadContext.h"
#include "ModelIO/LDrawQBZSaveContext.h"
#include "Resources/ExpatParser.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"

namespace VARO {

namespace {

// The last component of a name that may hold folders of either kind of separator; the
// default file name when nothing usable is left.
String MappingFileBaseName(const String& preferred)
{
    // Both separators count on every platform: "maps\old/parts.xml" is cut after the slash, the
    // later of the two, and gives "parts.xml".
    const u32 separator = preferred.FindLastOf(String("/\\"));
    const String baseName = separator == String::npos ? preferred : preferred.SubString(separator + 1);
    if (!Directory::IsSafeComponentName(baseName))
        return String(LdrawMapXMLLoader::DefaultMappingFileName());
    return baseName;
}

} // namespace

bool LdrawMapXMLLoader::LocateMappingFile(Path& file, Refusal& refusal)
{
    const RefPointer<Directory> resources = Platform::Get().GetSpecialDirectory(ResourcesFolderId, true);
    if (!resources)
        return refusal.Refuse("Could not open assets directory");
    // Set before the lookup so that the default name stands when there is no preferences object.
    String name(DefaultMappingFileName());
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (preferences)
        preferences->GetPreference(String(MappingFilePreference()), name);
    file = Path();
    file.SetFromElement(resources.Get());
    if (!file.Append(MappingFileBaseName(name)))
        return refusal.Refuse("Could not open assets directory");
    return true;
}

bool LdrawMapXMLLoader::LoadForImport(const Path& file, BrickMap& bricks, MaterialMap& materials,
                                      TransformationMap& transformations, AssemblyMap& assemblies)
{
    bricks.Clear();
    materials.Clear();
    transformations.Clear();
    assemblies.Clear();
    LDrawQBZLoadContext context(bricks, materials, transformations, assemblies);
    return Parse(file, context);
}

bool LdrawMapXMLLoader::LoadForExport(const Path& file, PartNameMap& partNames, ColourMap& colours,
                                      TransformationMap& transformations, AssemblyMap& assemblies)
{
    partNames.Clear();
    colours.Clear();
    transformations.Clear();
    assemblies.Clear();
    LDrawQBZSaveContext context(partNames, colours, transformations, assemblies);
    return Parse(file, context);
}

bool LdrawMapXMLLoader::Parse(const Path& file, LDrawQBZContext& context)
{
    // A reason left by an earlier load must not outlive a later one that succeeds.
    errorText.Clear();
    AString text;
    if (!ReadFileToAString(file, text))
    {
        errorText = "Could not read file: ";
        errorText.Append(file.GetString(true));
        return false;
    }
    ExpatParser parser(context);
    parser.SetCharacterDataWanted(false);
    context.refusal.Clear();
    // Lets a refusal raised inside a handler stop the parser at once, instead of after the rest of
    // the document.
    context.refusal.StopOnRefusal(&parser);
    // Handlers left by a parse that stopped midway would sit beneath the root pair, so the stack
    // starts empty.
    context.handlers.Clear();
    context.PushHandlers(&LDrawQBZContext::OnRootStart, &LDrawQBZContext::OnRootEnd);
    const bool parsed = parser.Parse(text);
    // The parser is local while the context belongs to the caller, so the pointer is withdrawn
    // before either return leaves it dangling.
    context.refusal.StopOnRefusal(nullptr);
    if (!parsed)
    {
        errorText = context.refusal.GetReason();
        return false;
    }
    return true;
}

} // namespace VARO
