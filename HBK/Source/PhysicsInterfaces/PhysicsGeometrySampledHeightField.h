/*
 * Lets holders of a height field read its sample counts, cell size and flag, and its heights one
 * sample at a time.
 */
#pragma once

#include "Base/Geometry/UIntVector2.h"
#include "Base/Geometry/Vector3.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"

namespace VARO {

class PhysicsGeometrySampledHeightField : public PhysicsGeometry
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual void GetSampleCounts(u32& columns, u32& rows) = 0;
    virtual Vector3 GetCellSize() = 0;
    virtual bool GetFlag() = 0;
    virtual float GetHeight(const UIntVector2& sample) = 0;
};

} // namespace VARO
