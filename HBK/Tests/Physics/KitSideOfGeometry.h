#pragma once

#include "Physics/BulletPhysicsGeometry.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"

#include <gtest/gtest.h>

namespace VARO {

// The Bullet side of a geometry made by the Bullet physics; the geometry keeps it alive.
inline BulletPhysicsGeometry* KitSide(PhysicsGeometry* geometry)
{
    void* out = nullptr;
    EXPECT_EQ(geometry->QueryInterface(BulletPhysicsGeometry::GetInterfaceId(), &out), InterfaceResult::Ok);
    auto* kitSide = static_cast<BulletPhysicsGeometry*>(out);
    kitSide->Release();
    return kitSide;
}

} // namespace VARO
