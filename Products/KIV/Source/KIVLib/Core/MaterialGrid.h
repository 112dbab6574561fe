#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicSet.h"
#include "Base/Types.h"
#include "BrickDatabase/MaterialManual.h"

namespace VARO {

class BrickDatabase;
class File;
class XMLDOMNode;

// The colours a brand offers, sorted into solid, transparent, metallic and legacy groups
// in the built-in material order and laid out in rows of one width.
class MaterialGrid
{
public:
    using Rows = BasicArray<BasicArray<u32>>;
    using Materials = BasicSet<u32, MaterialManual::OrderedMaterialLess>;

    static constexpr u32 DefaultWidth = 8;

    void Clear();
    bool IsEmpty() const;
    // Puts the material into the group the database gives it, once.
    void AddMaterial(u32 materialID, BrickDatabase& database);
    // Appends the rows of every group that has materials; a width of 0 counts as 8.
    void LayOut(u32 width);
    // From the root element of a "MaterialSelector.xml" file.
    void Read(const XMLDOMNode& root, BrickDatabase& database);
    // False, grid unchanged, when the file cannot be read or parsed.
    bool Load(File* file, BrickDatabase& database);
    // Whether the solid, transparent or metallic group has a row.
    bool HasCurrentRows() const;

    Rows solidRows;
    Rows transparentRows;
    Rows metallicRows;
    Rows legacyRows;
    Materials solid;
    Materials transparent;
    Materials metallic;
    Materials legacy;

private:
    static void LayOutGroup(const Materials& materials, u32 width, Rows& rows);
};

} // namespace VARO
