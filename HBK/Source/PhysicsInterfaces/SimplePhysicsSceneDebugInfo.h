/*
 * Collects coloured points, lines and triangles through the Add methods and hands them out as
 * counts and pointers into its own lists. A maker fills it first and then passes it on as a
 * PhysicsSceneDebugInfo, whose users can only read.
 */
#pragma once

#include "Base/BasicArray.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsSceneDebugInfo.h"

namespace VARO {

// Debug geometry in three growable lists; made with one reference for the maker's caller.
class SimplePhysicsSceneDebugInfo : public PhysicsSceneDebugInfo
{
public:
    SimplePhysicsSceneDebugInfo() = default;

    u32 QueryInterface(const InterfaceId& id, void** out) override;
    u32 AddRef() override { return references.Increment(); }
    u32 Release() override;

    u32 GetPointCount() override { return points.GetSize(); }
    // Points into the list itself, so a later AddPoint may move the storage and leave this pointer
    // dangling; the same holds for lines and triangles.
    const PhysicsDebugPoint* GetPoints() override { return points.GetData(); }
    u32 GetLineCount() override { return lines.GetSize(); }
    const PhysicsDebugLine* GetLines() override { return lines.GetData(); }
    u32 GetTriangleCount() override { return triangles.GetSize(); }
    const PhysicsDebugTriangle* GetTriangles() override { return triangles.GetData(); }

    void AddPoint(const Vector3& position, const Color& color)
    {
        points.Append(PhysicsDebugPoint{position, color});
    }
    void AddLine(const Vector3& start, const Vector3& end, const Color& color)
    {
        lines.Append(PhysicsDebugLine{start, end, color});
    }
    void AddTriangle(const PhysicsDebugTriangle& triangle) { triangles.Append(triangle); }

private:
    // Private, so that the object ends only through Release; a local instance or a delete from
    // outside does not compile.
    ~SimplePhysicsSceneDebugInfo() override = default;

    InterfaceCount references;
    BasicArray<PhysicsDebugPoint> points;
    BasicArray<PhysicsDebugLine> lines;
    BasicArray<PhysicsDebugTriangle> triangles;
};

} // namespace VARO
