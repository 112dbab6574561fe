#pragma once

#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitPart.h"

#include <memory>

namespace VARO {

// A unit box whose centre stands at (x, y, z).
inline std::unique_ptr<KitCollisionGeometry> UnitBoxAt(double x, double y, double z)
{
    auto box = std::make_unique<KitCollisionGeometry>(KitGeometry::MakeBox(1, 1, 1));
    box->SetTransform(KitTransform::Translation(x, y, z));
    return box;
}

// How high a part stands: the y of its transform's translation.
inline double Height(const KitPart& part)
{
    return part.GetTransform().m[13];
}

} // namespace VARO
