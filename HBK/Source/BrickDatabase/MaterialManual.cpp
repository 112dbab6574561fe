/*
 * Keeps a colour and a surface type for each material ID, along with a set of the IDs that are
 * current. The constructor fills both: the materials from an XML file or, if that cannot be
 * loaded, from a built-in table, and then the current IDs from a second file. The lookups
 * afterwards only read these, and the lighting values are worked out from the colour on each
 * request.
 */
#include "BrickDatabase/MaterialManual.h"

#include "Resources/XMLDOMAString.h"
#include "Base/String.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/MaterialTables.h"
#include "BrickDatabase/XMLAttributeReaders.h"
#include "Storage/Directory.h"
#include "Storage/File.h"

namespace VARO {

namespace {

// Indexed by MaterialType, so the names must stand in the order of the enumerators, with
// matteSteel last.
const char* const MaterialTypeNames[] = {
    "shinyPlastic", "mattePlastic", "shinySteel", "brushedSteel", "glitter", "matteSteel",
};

Color ColorFromBytes(u8 red, u8 green, u8 blue, u8 alpha)
{
    // Maps 0 to 255 onto 0 to 1: 255 gives 1.0 and 51 gives 0.2.
    return Color(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

} // namespace

MaterialManual::MaterialManual(Directory* databaseDirectory)
{
    // The built-in table replaces the file as a whole, never single materials. A file that loads
    // but holds no materials counts as read and leaves the table empty.
    if (!ReadMaterials(databaseDirectory))
        FillBuiltInMaterials();
    ReadCurrentMaterials(databaseDirectory);
}

bool MaterialManual::GetMaterialProperties(u32 materialID, Properties& out) const
{
    const Color* color = GetMaterialColor(materialID);
    if (!color)
        return false;
    out.color = *color;
    // A tenth of the colour, so a red of 0.8 gives 0.08. The material's own alpha stays in `color`
    // only. Nothing here depends on the material type.
    out.ambient = Color(0.1f * color->r, 0.1f * color->g, 0.1f * color->b, 1.0f);
    out.specular = Color(1.0f, 1.0f, 1.0f, 1.0f);
    out.emissive = Color(0.0f, 0.0f, 0.0f, 0.0f);
    out.shininess = 100.0f;
    return true;
}

bool MaterialManual::GetMaterialType(u32 materialID, MaterialType& out) const
{
    const Pair<Color, MaterialType>* material = materials.Lookup(materialID);
    if (!material)
        return false;
    out = material->second;
    return true;
}

// Null for an unknown ID. The pointer leads into the manual's own table, so the caller must not
// delete it or keep it longer than the manual.
const Color* MaterialManual::GetMaterialColor(u32 materialID) const
{
    const Pair<Color, MaterialType>* material = materials.Lookup(materialID);
    return material ? &material->first : nullptr;
}

u32 MaterialManual::GetMaterialOrder(u32 materialID)
{
    const u32* order = GetMaterialDisplayOrder();
    for (u32 index = 0; index < DisplayOrderLength; ++index)
    {
        if (order[index] == materialID)
            return index;
    }
    // Places unlisted materials behind all listed ones, in the order of their IDs: ID 5 gets
    // DisplayOrderLength + 5.
    return materialID + DisplayOrderLength;
}

const char* MaterialManual::GetMaterialTypeName(MaterialType type)
{
    // The comparison keeps the index inside the name table; a larger value gives an empty text
    // instead.
    return type <= matteSteel ? MaterialTypeNames[type] : "";
}

// False when the file is missing or unreadable: the built-in table then stands in.
bool MaterialManual::ReadMaterials(Directory* databaseDirectory)
{
    RefPointer<File> file = databaseDirectory->OpenFile(String("Materials.xml"), ModeRead, false, nullptr);
    if (!file)
        return false;
    XMLDOMAString document;
    // A file that exists but does not load is traced, whereas a missing one is passed over
    // silently. Both lead to the built-in materials.
    if (!document.Load(file.Get(), nullptr))
    {
        String line("MaterialManual: Could not read ");
        line += "\"";
        line += file->GetName(true);
        line += "\"; using the built-in materials.";
        Trace(line);
        return false;
    }
    for (const RefPointer<XMLDOMNodeAString>& child : document.GetChildren())
    {
        if (child->GetName() == AString("Material"))
            ReadMaterial(*child);
    }
    return true;
}

void MaterialManual::ReadMaterial(const XMLDOMNodeAString& element)
{
    u32 materialID = 0;
    if (!GetXMLAttributeULong(element, AString("MatID"), materialID))
        return;
    // These values stand for attributes that are not read, so an element with nothing but its ID
    // becomes opaque black shinyPlastic. An element without an ID is skipped altogether.
    u8 red = 0;
    u8 green = 0;
    u8 blue = 0;
    u8 alpha = 255;
    MaterialType type = shinyPlastic;
    GetXMLAttributeUInt8(element, AString("Red"), red);
    GetXMLAttributeUInt8(element, AString("Green"), green);
    GetXMLAttributeUInt8(element, AString("Blue"), blue);
    GetXMLAttributeUInt8(element, AString("Alpha"), alpha);
    GetXMLAttributeMaterialType(element, AString("MaterialType"), type);
    // A later element with the same ID replaces the earlier one.
    materials[materialID] = Pair<Color, MaterialType>{ColorFromBytes(red, green, blue, alpha), type};
}

void MaterialManual::FillBuiltInMaterials()
{
    const BuiltInMaterial* table = GetBuiltInMaterials();
    for (u32 index = 0; index < BuiltInMaterialCount; ++index)
    {
        const BuiltInMaterial& entry = table[index];
        // The type number is cast without a check, so the built-in table may hold only values of
        // MaterialType.
        materials[entry.id] =
            Pair<Color, MaterialType>{ColorFromBytes(entry.red, entry.green, entry.blue, entry.alpha),
                                      static_cast<MaterialType>(entry.type)};
    }
}

// The file is optional: if it is missing or does not load, the set stays empty and nothing is
// traced.
void MaterialManual::ReadCurrentMaterials(Directory* databaseDirectory)
{
    RefPointer<File> file =
        databaseDirectory->OpenFile(String("CurrentMaterials.xml"), ModeRead, false, nullptr);
    if (!file)
        return;
    XMLDOMAString document;
    if (!document.Load(file.Get(), nullptr))
        return;
    for (const RefPointer<XMLDOMNodeAString>& child : document.GetChildren())
    {
        u32 materialID = 0;
        // The ID is not compared with the materials table, so the set can hold an ID for which
        // GetMaterialColor returns null.
        if (child->GetName() == AString("Material") &&
            GetXMLAttributeULong(*child, AString("MatID"), materialID))
            currentMaterials.Insert(materialID);
    }
}

} // namespace VARO
