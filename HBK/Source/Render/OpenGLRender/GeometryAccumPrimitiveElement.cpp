#include "Render/OpenGLRender/GeometryAccumPrimitiveElement.h"

#include "BrickDatabase/Primitive.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"

namespace VARO {

GeometryAccumPrimitiveElement::GeometryAccumPrimitiveElement(PrimitiveElement* primitiveElement, bool excludedByCaller)
    : element(primitiveElement), excluded(excludedByCaller)
{
}

bool GeometryAccumPrimitiveElement::IsExcluded() const
{
    return excluded || element == nullptr || element->GetPrimitive() == nullptr || element->IsHidden();
}

unsigned long GeometryAccumPrimitiveElement::GetDesignKey() const
{
    const Primitive* primitive = element ? element->GetPrimitive() : nullptr;
    return primitive ? primitive->GetDesignID() : 0;
}

u32 GeometryAccumPrimitiveElement::GetMaterial(u32 surface) const
{
    Part* part = element ? element->GetPart() : nullptr;
    if (part == nullptr || part->GetNumberOfMaterials() == 0)
        return 0;
    // A mesh beyond the part's surfaces takes the main material.
    return part->GetMaterial(surface < part->GetNumberOfMaterials() ? surface : 0);
}

u32 GeometryAccumPrimitiveElement::GetDecoration(u32 surface) const
{
    Part* part = element ? element->GetPart() : nullptr;
    return part ? part->GetDecoration(surface) : 0;
}

u32 GeometryAccumPrimitiveElement::GetFieldCount() const
{
    return element ? element->GetFields().GetSize() : 0;
}

int GeometryAccumPrimitiveElement::GetPatchVisibility(u32, bool, u32, const void*) const
{
    return 2;
}

} // namespace VARO
