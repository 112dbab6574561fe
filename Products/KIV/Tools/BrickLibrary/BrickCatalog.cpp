#include "BrickLibrary/BrickCatalog.h"

#include "BrickLibrary/BasicFamilies.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickLibrary/FigureFamilies.h"
#include "BrickLibrary/JointFamilies.h"
#include "BrickLibrary/TechnicFamilies.h"

namespace VARO {

BrickCatalog BrickCatalog::MakeLibrary()
{
    BrickCatalog catalog;
    BasicFamilies::AddTo(catalog);
    TechnicFamilies::AddTo(catalog);
    JointFamilies::AddTo(catalog);
    FigureFamilies::AddTo(catalog);
    return catalog;
}

void BrickCatalog::Add(DesignBuilder& builder)
{
    designs.Append(builder.Take());
}

const BrickDesign* BrickCatalog::Find(u32 designID) const
{
    for (const BrickDesign& design : designs)
        if (design.designID == designID)
            return &design;
    return nullptr;
}

} // namespace VARO
