/*
 * Builds a multi-line text about one palette brick by appending to a single string, first a header
 * and then a block for each part. Two or more parts make the brick an assembly, and that test
 * shapes both the header's wording and whether the part blocks name their own design and are
 * indented.
 */
#include "KIVLib/Core/PaletteBrickDescription.h"

#include "BrickDatabase/BrickDatabase.h"
#include "Resources/LocalizedString.h"

namespace VARO {

namespace {

const char* const LineEndPaletteBrickDescription = "\r\n";

void AppendHeader(String& out, BrickDatabase* database, const BrickPalette::Brick& brick)
{
    const u32 design = static_cast<u32>(brick.designID);
    if (database)
        out += database->GetDesignName(design);
    out += LineEndPaletteBrickDescription;
    out += brick.GetNumberOfParts() >= 2 ? "Assembly: " : "Part: ";
    out.Append(design);
    out += " (";
    out += brick.itemNos;
    out += ") ";
    if (brick.mainGroup != 0)
    {
        out += "\r\nMaingroup: ";
        out.Append(brick.mainGroup);
        if (brick.displayMainGroup != 0)
        {
            out += " (";
            out.Append(brick.displayMainGroup);
            out += ")";
        }
    }
    out += LineEndPaletteBrickDescription;
}

// A partDesign of 0 leaves out the "Part:" line and keeps the given indent. For an assembly the
// block starts at indent 2, and its materials and decorations move to 4.
void AppendPartBlock(String& out, u32 partDesign, const BasicArray<u32>& materials,
                     const BasicArray<u32>& decorations, u32 indent)
{
    if (partDesign != 0)
    {
        out.Append(indent, u' ');
        out += "Part: ";
        out.Append(partDesign);
        out += LineEndPaletteBrickDescription;
        indent += 2;
    }
    for (u32 material : materials)
    {
        // A zero entry repeats the first material, so {21, 0} lists 21 twice; if the first is
        // itself 0, then 0 is shown.
        const u32 shown = material != 0 ? material : materials[0];
        out.Append(indent, u' ');
        out += "Material: ";
        out.Append(shown);
        out += " - ";
        // The name is looked up under the number, for instance "Material21".
        String key("Material");
        key.Append(shown);
        out += LocalizedString(key).GetText();
        out += LineEndPaletteBrickDescription;
    }
    for (u32 i = 0; i < decorations.GetSize(); ++i)
    {
        if (decorations[i] == 0)
            continue;
        out.Append(indent, u' ');
        out += "Deco: ";
        // Empty slots are skipped but still counted: {0, 5} gives "Deco: 1, 5".
        out.Append(i);
        out += ", ";
        out.Append(decorations[i]);
        out += LineEndPaletteBrickDescription;
    }
}

} // namespace

String GetBrickDescription(BrickDatabase* database, const BrickPalette::Brick* brick)
{
    String out;
    AppendHeader(out, database, *brick);
    const bool assembly = brick->GetNumberOfParts() >= 2;
    for (const RefPointer<BrickPalette::Part>& part : brick->parts)
        AppendPartBlock(out, assembly ? part->designID : 0, part->materials, part->decorations,
                        assembly ? 2 : 0);
    return out;
}

} // namespace VARO
