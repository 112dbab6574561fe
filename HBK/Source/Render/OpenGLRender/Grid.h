#pragma once

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

class Render;

// The ground plane under the model in the building view. The view owns one
// drawn grid and one that draws nothing, and switches between them.
class Grid : public virtual Object
{
public:
    enum Type : u32
    {
        kNone = 0,
        kDynamic = 2,
    };

    virtual u32 GetType() const = 0;
    virtual void Render(VARO::Render* render, u32 queueId) = 0;
    virtual bool Initialize(VARO::Render* render) = 0;
    // eyeOffset is the camera's position minus its target; box is the model's
    // box (grown to enclose extraBox, the dragged bricks, when given).
    virtual void Update(const Vector3& eyePosition, const Vector3& eyeOffset, BoundingBox& box,
                        const BoundingBox* extraBox, bool flag) = 0;

    // The ground level: the lowest y of the last box given to Update.
    float GetHeight() const { return height; }
    bool IsDirty() const { return dirty; }

protected:
    float height = 0.0f;
    bool dirty = true;
};

} // namespace VARO
