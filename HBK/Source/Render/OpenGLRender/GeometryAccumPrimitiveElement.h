#pragma once

#include "Render/OpenGLRender/GeometryAccum.h"

namespace VARO {

class PrimitiveElement;

// A placed primitive element of the scene as geometry accumulation sees it: its
// design, the materials and decorations of its part, and its connection fields.
// Hidden elements, and those the caller draws on their own (excluded), add
// nothing. Patch tests are answered by the element's connection fields.
class GeometryAccumPrimitiveElement : public GeometryAccum::Element
{
public:
    explicit GeometryAccumPrimitiveElement(PrimitiveElement* element, bool excluded = false);

    bool IsExcluded() const override;
    unsigned long GetDesignKey() const override;
    u32 GetMaterial(u32 surface) const override;
    u32 GetDecoration(u32 surface) const override;
    u32 GetFieldCount() const override;
    int GetPatchVisibility(u32 field, bool simple, u32 pointCount, const void* points) const override;

    PrimitiveElement* GetPrimitiveElement() const { return element; }

private:
    PrimitiveElement* element;
    bool excluded;
};

} // namespace VARO
