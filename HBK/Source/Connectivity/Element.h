#pragma once

#include "Base/Object.h"

namespace VARO {

class Scene;
struct BoundingBox;

// Anything placed in a scene or making up its structure.
class Element : public virtual Object
{
public:
    virtual void GetBoundingBox(BoundingBox& box, bool world) = 0;
    // Null when the element is in no scene.
    virtual Scene* GetScene() = 0;
    ~Element() override = default;
};

} // namespace VARO
