#pragma once

#include "Render/OpenGLRender/Grid.h"

namespace VARO {

// Stands in for the drawn grid while the grid is hidden.
class NoneGrid : public Grid
{
public:
    u32 GetType() const override { return kNone; }
    void Render(VARO::Render*, u32) override {}
    bool Initialize(VARO::Render*) override { return true; }
    void Update(const Vector3&, const Vector3&, BoundingBox&, const BoundingBox*, bool) override {}
};

} // namespace VARO
