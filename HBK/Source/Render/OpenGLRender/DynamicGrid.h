#pragma once

#include "Render/OpenGLRender/RenderGrid.h"

namespace VARO {

// The grid that grows with the model and thins its lines out with distance.
class DynamicGrid : public RenderGrid
{
public:
    // Squared eye distances per step: below the first the step is 1, below the second 2, else 4.
    static constexpr float kStepDistanceUnit = 30000.0f;
    // The area never reaches beyond this many cells from the origin.
    static constexpr float kAreaLimit = 300000.0f;

    u32 GetType() const override { return kDynamic; }
    void Update(const Vector3& eyePosition, const Vector3& eyeOffset, BoundingBox& box,
                const BoundingBox* extraBox, bool flag) override;

    static u32 ChooseStep(float squaredDistance);
};

} // namespace VARO
