#pragma once

#include "BITestSupport.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"

#include <map>
#include <string>

namespace VARO::Testing {

inline std::string CameraTestNumber(float value)
{
    return std::to_string(value);
}

// A primitive of one bone with the given collision volumes and a box of extent round its origin.
inline std::string PrimitiveWith(const std::string& volumes, float extent)
{
    const std::string low = CameraTestNumber(-extent);
    const std::string high = CameraTestNumber(extent);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\">"
           "<Bounding><AABB minX=\"" + low + "\" minY=\"" + low + "\" minZ=\"" + low + "\" maxX=\"" + high +
           "\" maxY=\"" + high + "\" maxZ=\"" + high + "\"/></Bounding><Collision>" + volumes +
           "</Collision><PhysicsAttributes inertiaTensor=\"1,0,0,0,1,0,0,0,1\" centerOfMass=\"0,0,0\" mass=\"1\"/>"
           "</VAROPrimitive>";
}

// A box volume of these half extents, its centre at offset from the bone's origin.
inline std::string BoxVolume(const Vector3& half, const Vector3& offset = Vector3())
{
    return "<Box sX=\"" + CameraTestNumber(half.x) + "\" sY=\"" + CameraTestNumber(half.y) + "\" sZ=\"" +
           CameraTestNumber(half.z) + "\" tx=\"" + CameraTestNumber(offset.x) + "\" ty=\"" +
           CameraTestNumber(offset.y) + "\" tz=\"" + CameraTestNumber(offset.z) + "\"/>";
}

inline std::string SphereVolume(float radius)
{
    return "<Sphere radius=\"" + CameraTestNumber(radius) + "\"/>";
}

inline std::string CapsuleVolume(float length, float radius)
{
    return "<Capsule length=\"" + CameraTestNumber(length) + "\" radius=\"" + CameraTestNumber(radius) + "\"/>";
}

// A scene of one brick per design (design n at (10 n, 0, 0) for designs numbered from 1)
// and its instruction primitives in design order.
struct CameraTestModel
{
    explicit CameraTestModel(const std::map<u32, std::string>& primitives) : own(primitives)
    {
        repository->Build(*own.scene);
        repository->CollectUnusedPrimitives(set);
        for (BIBrickPrimitive* primitive : set)
            ordered.Append(primitive);
    }

    Vector3 GetCentre()
    {
        BoundingBox box;
        box.SetEmpty();
        for (BIBrickPrimitive* primitive : set)
            box.Union(primitive->GetBoundingBox());
        return box.GetCenter();
    }

    OwnLibraryScene own;
    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    BIBrick::PrimitiveSet set;
    BasicArray<BIBrickPrimitive*> ordered;
};

} // namespace VARO::Testing
