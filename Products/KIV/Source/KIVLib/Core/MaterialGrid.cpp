/*
 * Sorts materials into four groups and breaks each group into rows of equal length. Read clears
 * the grid, collects the materials of the XML into the ordered sets and lays them out last, when
 * the width is known. Sets and rows are separate: AddMaterial changes only the sets, and the rows
 * follow when LayOut runs.
 */
#include "KIVLib/Core/MaterialGrid.h"

#include "Base/String.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Resources/XMLDOM.h"

namespace VARO {

void MaterialGrid::Clear()
{
    solidRows.Clear();
    transparentRows.Clear();
    metallicRows.Clear();
    legacyRows.Clear();
    solid.Clear();
    transparent.Clear();
    metallic.Clear();
    legacy.Clear();
}

bool MaterialGrid::IsEmpty() const
{
    return solidRows.IsEmpty() && transparentRows.IsEmpty() && metallicRows.IsEmpty() &&
           legacyRows.IsEmpty() && solid.IsEmpty() && transparent.IsEmpty() && metallic.IsEmpty() &&
           legacy.IsEmpty();
}

bool MaterialGrid::HasCurrentRows() const
{
    return !solidRows.IsEmpty() || !transparentRows.IsEmpty() || !metallicRows.IsEmpty();
}

// The order of the tests matters: a retired material that is also transparent goes to legacy only.
void MaterialGrid::AddMaterial(u32 materialID, BrickDatabase& database)
{
    if (database.IsMaterialRetired(materialID))
    {
        legacy.Insert(materialID);
        return;
    }
    if (database.IsMaterialTransparent(materialID))
    {
        transparent.Insert(materialID);
        return;
    }
    MaterialManual::MaterialType type = MaterialManual::shinyPlastic;
    // A material the database does not know is shown with the solid colours.
    if (!database.GetMaterialType(materialID, type) || type == MaterialManual::shinyPlastic ||
        type == MaterialManual::mattePlastic)
        solid.Insert(materialID);
    else
        metallic.Insert(materialID);
}

void MaterialGrid::LayOutGroup(const Materials& materials, u32 width, Rows& rows)
{
    // Without this return an empty group would reach GetLast without a row of its own.
    if (materials.IsEmpty())
        return;
    u32 column = 0;
    for (u32 material : materials)
    {
        if (column == 0)
            rows.Append(BasicArray<u32>());
        rows.GetLast().Append(material);
        column = (column + 1) % width;
    }
    // Fills the last row up with 0: ten materials at width 8 give one full row and one of 2 ids
    // and 6 zeros.
    rows.GetLast().Resize(width, 0);
}

// Rows are appended, so a second call without Clear in between would repeat them.
void MaterialGrid::LayOut(u32 width)
{
    // No layout has no columns; the standard width stands in.
    if (width == 0)
        width = DefaultWidth;
    LayOutGroup(solid, width, solidRows);
    LayOutGroup(transparent, width, transparentRows);
    LayOutGroup(metallic, width, metallicRows);
    LayOutGroup(legacy, width, legacyRows);
}

void MaterialGrid::Read(const XMLDOMNode& root, BrickDatabase& database)
{
    Clear();
    u32 width = DefaultWidth;
    for (const RefPointer<XMLDOMNode>& grid : root.GetChildren())
    {
        if (grid->GetName() != String("Grid"))
            continue;
        String text;
        u32 readWidth = 0;
        // Every grid element feeds the same four groups, so the last width that can be read
        // applies to the whole layout.
        if (grid->GetAttribute(String("width"), text) && FromString(readWidth, text))
            width = readWidth;
        for (const RefPointer<XMLDOMNode>& material : grid->GetChildren())
        {
            if (material->GetName() != String("Material"))
                continue;
            u32 id = 0;
            if (!material->GetAttribute(String("id"), text) || !FromString(id, text))
                id = 0;
            // A missing, unreadable or zero id is skipped, as 0 stands for an empty place in a
            // row.
            if (id != 0)
                AddMaterial(id, database);
        }
    }
    LayOut(width);
}

bool MaterialGrid::Load(File* file, BrickDatabase& database)
{
    RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!file || !document->Load(file))
        return false;
    Read(*document, database);
    return true;
}

} // namespace VARO
