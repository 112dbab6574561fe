#pragma once

#include "Base/BasicArray.h"
#include "Base/KIVBrands.h"
#include "Base/Types.h"

namespace VARO {

// The palettes the application ships, one bag folder per brand, as one table: the bags'
// bricks with colours and quantities, the colour grid and the template models.
class PaletteContentTable
{
public:
    // A one-part brick ("Brick") or, with parts, an assembly ("Assembly").
    struct Entry
    {
        u32 designID;
        u32 material;
        u32 quantity;
        // An assembly's parts as design and colour pairs; empty for a one-part brick.
        BasicArray<u32> partColours;
        // The print on surface 1 (surface 0 is the body); 0 for none.
        u32 decoration = 0;
    };

    struct BagFile
    {
        const char* name;
        BasicArray<Entry> entries;
    };

    enum class TemplateKind
    {
        House,
        Tree,
        Car
    };

    // The colours of a template model, by the role each plays in it.
    struct TemplateColours
    {
        u32 base;
        u32 main;
        u32 accent;
        u32 roof;
        u32 trim;
        u32 extra;
    };

    struct Template
    {
        TemplateKind kind;
        // The file name, without ".qbzml".
        const char* guid;
        TemplateColours colours;
    };

    struct Brand
    {
        // The bag folder under "Palettes" and under "LibraryGroups".
        const char* folder;
        const char* bagName;
        KIVBrands brand;
        const char* version;
        bool countable;
        bool brandFilter;
        BasicArray<BagFile> bagFiles;
        u32 gridWidth;
        BasicArray<u32> gridMaterials;
        BasicArray<Template> templates;
    };

    static const BasicArray<Brand>& GetBrands();
};

} // namespace VARO
