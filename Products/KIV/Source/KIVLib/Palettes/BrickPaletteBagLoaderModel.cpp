/*
 * Builds a palette bag from a model file. Load reads the file into a temporary storage scene,
 * fills in the bag's general data and then makes a palette brick for each stored one: design
 * first, then parts with a starting material, then the stored materials and decorations through
 * TakeOverParts. A brick that fails one of these steps is traced and skipped, and the loop goes on
 * with the next.
 */
#include "KIVLib/Palettes/BrickPaletteBagLoaderModel.h"

#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "KIVLib/Core/PaletteBrickDescription.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr u32 kDefaultMaterial = 21;

// Joins the reason and the bag into one line, such as "Cannot create brick: 12 from palette:
// Castle".
void TraceSkipped(const String& start, const String& bagName)
{
    String line = start;
    line += " from palette: ";
    line += bagName;
    Trace(line, true);
}

String Numbered(const char* text, u32 number)
{
    String line(text);
    line.Append(number);
    return line;
}

// "<kind> error on surface: s of part: p of brick: d"
String SurfaceError(const char* kind, u32 surface, u32 part, u32 design)
{
    String line(kind);
    line += " error on surface: ";
    line.Append(surface);
    line += " of part: ";
    line.Append(part);
    line += " of brick: ";
    line.Append(design);
    return line;
}

} // namespace

void BrickPaletteBagLoaderModel::ReadBagInfo(const StorageScene2& model, BrickPalette::Bag& bag)
{
    bag.name = model.name.IsEmpty() ? String("User Palette") : model.name;
    bag.secondName = String();
    bag.brand = 0;
    bag.version = Version{0, 0, 0, 0};
    bag.countable = true;
    bag.brandFilter = false;
}

// Matches parts by position: the stored part i must have the same design as part i of the new
// brick. A failure can leave earlier parts already overwritten, so the caller must discard the
// brick on false, as Load does.
bool BrickPaletteBagLoaderModel::TakeOverParts(const StorageScene2::Brick& stored, BrickPalette::Brick& brick,
                                               BrickDatabase& database, const String& bagName)
{
    const u32 design = stored.designID;
    for (u32 i = 0; i < stored.parts.GetSize(); ++i)
    {
        const StorageScene2::Part* part = stored.parts[i].Get();
        if (!part || i >= brick.parts.GetSize() || part->designID != brick.parts[i]->designID)
        {
            TraceSkipped(Numbered("Part ID error in brick: ", design), bagName);
            return false;
        }
        for (u32 j = 0; j < part->materials.GetSize(); ++j)
        {
            // Material 0 passes without a lookup; any other number must be known to the database.
            if (part->materials[j] != 0 && !database.HasMaterial(part->materials[j]))
            {
                TraceSkipped(SurfaceError("Material", j, i, design), bagName);
                return false;
            }
        }
        for (u32 j = 1; j < part->decorations.GetSize(); ++j)
        {
            if (part->decorations[j] != 0 && !database.HasDecoration(part->decorations[j]))
            {
                TraceSkipped(SurfaceError("Decoration", j, i, design), bagName);
                return false;
            }
        }
        brick.parts[i]->materials = part->materials;
        brick.parts[i]->decorations = part->decorations;
    }
    return true;
}

bool BrickPaletteBagLoaderModel::Load(const Path& path, BrickPalette::Bag& bag, BrickDatabase& database,
                                      PaletteNames& descriptors)
{
    bag.ClearBricks();
    const RefPointer<StorageScene2> model = Make<StorageScene2>();
    if (!KIVModelFiles::LoadModel(path, model.Get(), &database, false))
    {
        String line("Cannot load palette model to storage scene from path : ");
        line += path.GetString(true);
        Trace(line, true);
        return false;
    }
    // Has to come before the loop, because the traces below name the bag by bag.name.
    ReadBagInfo(*model, bag);
    for (const RefPointer<StorageScene2::Brick>& stored : model->bricks)
    {
        if (!stored)
            continue;
        const RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
        if (!brick->SetDesignID(stored->designID, database))
        {
            String line = Numbered("Cannot create brick: ", stored->designID);
            TraceSkipped(line, bag.name);
            continue;
        }
        u32 material = 0;
        // Only a brick with a single part lends its first material to CreateParts. One part with
        // materials 5 and 0 starts from 5; a brick with two parts, or a first material of 0,
        // starts from 21. TakeOverParts then replaces this with the stored lists.
        if (stored->parts.GetSize() == 1 && stored->parts[0] && !stored->parts[0]->materials.IsEmpty())
            material = stored->parts[0]->materials[0];
        const u32 firstMaterial = material != 0 ? material : kDefaultMaterial;
        if (!BrickPaletteBagLoaderPAXML::CreateParts(database, *brick, &firstMaterial, String()) ||
            brick->parts.IsEmpty())
        {
            String line("Cannot find brick: ");
            line += GetBrickDescription(&database, brick.Get());
            TraceSkipped(line, bag.name);
            continue;
        }
        if (!TakeOverParts(*stored, *brick, database, bag.name))
            continue;
        // Each stored brick is added with a count of 1, so three equal bricks in the model make
        // three calls.
        bag.AddBrick(*brick, 1, database);
    }
    descriptors.Insert(PaletteName{model->name, bag.version});
    return true;
}

} // namespace VARO
