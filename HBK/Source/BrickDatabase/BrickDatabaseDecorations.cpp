// The decoration and geometry parts of BrickDatabase.

#include "Resources/XMLDOMAString.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/XMLAttributeReaders.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MatchWildcard.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

// The decision rests on the name alone; the content of the file is not looked at.
bool IsDecorationImageName(const String& name)
{
    return MatchWildcard(name, String("*.bmp")) || MatchWildcard(name, String("*.jpg")) ||
           MatchWildcard(name, String("*.png"));
}

} // namespace

// The order of the two reads matters: the mapping keeps an entry only if its decoration ID is
// already in decorationImages, so reading it first would drop every entry. Without the Decorations
// folder neither is read, although the mapping file itself lies in the database directory.
void BrickDatabase::ReadDecorations()
{
    decorationsDirectory = directory->OpenDirectory(String("Decorations"), false);
    if (!decorationsDirectory)
        return;
    ReadDecorationImages();
    ReadDecorationMapping();
}

void BrickDatabase::ReadDecorationImages()
{
    BasicSet<Descriptor> listing;
    decorationsDirectory->List(String("*"), listing);
    for (const Descriptor& entry : listing)
    {
        if (!IsDecorationImageName(entry.name))
            continue;
        // The ID is taken from the name, parsed from position 0, so "4711.png" is filed under
        // 4711. A name that gives no number is traced and skipped, and the rest of the listing is
        // still read.
        u32 decorationID = 0;
        u32 position = 0;
        if (!entry.name.ParseUInt32(decorationID, position))
        {
            String line("BrickDatabase: No decoration ID in the name of \"");
            line += entry.name;
            line += "\"; skipped.";
            TraceVerbose(line);
            continue;
        }
        // IDs are unique here: with both "12.jpg" and "12.png" in the folder, the one listed later
        // replaces the other.
        decorationImages[decorationID] = entry.name;
    }
}

// The file is optional. If it is missing or does not load, no mapping is added and nothing is
// reported.
void BrickDatabase::ReadDecorationMapping()
{
    RefPointer<File> file = directory->OpenFile(String("DecorationMapping.xml"), ModeRead, false, nullptr);
    if (!file)
        return;
    XMLDOMAString document;
    if (!document.Load(file.Get(), nullptr))
        return;
    const AString mappingName("Mapping");
    for (const RefPointer<XMLDOMNodeAString>& child : document.GetChildren())
    {
        if (!(child->GetName() == mappingName))
            continue;
        u32 decorationID = 0;
        u32 designID = 0;
        u32 surfaceID = 0;
        // An entry whose decoration has no image is dropped, so the mapping never leads to an ID
        // that GetDecorationImagePath cannot look up.
        if (!GetXMLAttributeULong(*child, AString("decorationID"), decorationID) ||
            !decorationImages.Contains(decorationID))
            continue;
        if (!GetXMLAttributeULong(*child, AString("designID"), designID) ||
            !GetXMLAttributeULong(*child, AString("surfaceID"), surfaceID))
            continue;
        // The key is the pair of design and surface, so one decoration can be filed under several
        // surfaces.
        decorationMapping.Insert(Pair<u32, u32>{designID, surfaceID}, decorationID);
    }
}

bool BrickDatabase::HasDecoration(u32 decorationID) const
{
    return decorationImages.Contains(decorationID);
}

// False for an unknown ID, a missing Decorations folder or a name that cannot be appended. The
// path is built in a local first, so `out` changes only on success.
bool BrickDatabase::GetDecorationImagePath(u32 decorationID, Path& out) const
{
    const String* name = decorationImages.Lookup(decorationID);
    if (!decorationsDirectory || !name)
        return false;
    Path path;
    path.SetFromElement(decorationsDirectory.Get());
    if (!path.Append(*name))
        return false;
    out = path;
    return true;
}

// Surfaces count from zero: a primitive with two decoration faces has surfaces 0 and 1, and 2
// gives false. An unknown design gives false too.
bool BrickDatabase::HasDecorationSurface(u32 designID, u32 surface) const
{
    const Primitive* primitive = GetPrimitive(designID);
    return primitive && surface < primitive->GetDecorationFaceCount();
}

RefPointer<BrickGeometry> BrickDatabase::QueryMaterialGeometry(const Primitive* primitive,
                                                               u32 levelOfDetail) const
{
    return QueryGeometry(primitive, String(), levelOfDetail);
}

RefPointer<BrickGeometry> BrickDatabase::QueryDecorationFaceGeometry(const Primitive* primitive, u32 face,
                                                                     u32 levelOfDetail) const
{
    // The face number follows the ".g" directly, so face 2 of design 3001 is looked up as
    // "3001.g2", while the material geometry of the same design is "3001.g".
    String suffix;
    suffix.Append(face);
    return QueryGeometry(primitive, suffix, levelOfDetail);
}

String BrickDatabase::GetGeometryFolderName(u32 levelOfDetail)
{
    String name("Lod");
    name.Append(levelOfDetail);
    return name;
}

// One level is served from the folder held in keptGeometryFolder; any other is looked up again on
// each call. The result is null when there is no such folder, which callers must check.
RefPointer<Directory> BrickDatabase::OpenGeometryFolder(u32 levelOfDetail) const
{
    if (!primitivesDirectory)
        return nullptr;
    if (levelOfDetail == KeptLevelOfDetail)
        return keptGeometryFolder;
    RefPointer<Directory> folder;
    primitivesDirectory->DirectoryExists(GetGeometryFolderName(levelOfDetail), &folder);
    return folder;
}

// Null can mean no primitive, no folder for the level, no file of that name or a file that Read
// refused; the caller cannot tell these apart. Each successful call reads the file again and
// returns a new object.
RefPointer<BrickGeometry> BrickDatabase::QueryGeometry(const Primitive* primitive, const String& suffix,
                                                       u32 levelOfDetail) const
{
    if (!primitive)
        return nullptr;
    const RefPointer<Directory> folder = OpenGeometryFolder(levelOfDetail);
    if (!folder)
        return nullptr;
    String name;
    name.Append(primitive->GetDesignID());
    name += ".g";
    name += suffix;
    RefPointer<File> file = folder->OpenFile(name, ModeRead, false, nullptr);
    if (!file)
        return nullptr;
    RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
    // A failed Read can leave the geometry partly filled, so it is dropped here instead of being
    // returned.
    if (!geometry->Read(file.Get()))
        return nullptr;
    return geometry;
}

} // namespace VARO
