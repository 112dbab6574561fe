#include "Render/OpenGLRender/GeometryAccumPrimitiveElement.h"

#include "BrickDatabase/Primitive.h"
#include "ConnectionFields/ConnectionField.h"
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

int GeometryAccumPrimitiveElement::GetPatchVisibility(u32 field, bool simple, u32 pointCount,
                                                      const void* points) const
{
    // The patch table was checked against the design's field count, but an element may
    // carry fewer fields than its design: such a patch stays drawn.
    if (!element || field >= element->GetFields().GetSize() || !element->GetFields()[field])
        return 2;
    return element->GetFields()[field]->GetPatchVisibility(simple, pointCount, points);
}

} // namespace VARO
