/*
 * Holds the shapes a primitive element was made with and records what is later done to it. The
 * constructor copies the entries, after which GetShape hands them out and SetShapeConfiguration
 * changes the one part that may vary. Links and the placement are stored for tests to read, with
 * no effect on the shapes.
 */
#pragma once

#include "Base/BasicArray.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsGeometry.h"

namespace VARO::Testing {

class FakePrimitiveElement : public BaseBrickPhysicsPrimitiveElement
{
public:
    struct Shape
    {
        InterfacePointer<PhysicsGeometry> geometry;
        Matrix3D placement;
        u32 configuration = 0;
    };

    FakePrimitiveElement(const PhysicsShape* entries, u32 entryCount, const PhysicsElementDescription& description)
        : BaseBrickPhysicsPrimitiveElement(description.frame)
    {
        for (u32 i = 0; i < entryCount; ++i)
            shapes.Append(Shape{InterfacePointer<PhysicsGeometry>(entries[i].geometry), entries[i].placement,
                                entries[i].configuration});
    }

    void SetShapeConfiguration(u32 index, u32 configuration) override
    {
        // An index past the end is ignored without notice, while GetShape reports it by returning
        // false.
        if (index < shapes.GetSize())
            shapes[index].configuration = configuration;
    }
    u32 GetShapeCount() override { return shapes.GetSize(); }
    bool GetShape(u32 index, PhysicsShape& out) override
    {
        if (index >= shapes.GetSize())
            return false;
        out.geometry = shapes[index].geometry.Get();
        // The caller receives a count of its own and must release it. The call also means that
        // every shape needs a geometry that is not null.
        out.geometry->AddRef();
        out.placement = shapes[index].placement;
        out.configuration = shapes[index].configuration;
        return true;
    }
    // Records this side alone, once per partner however often it is linked; the other element's
    // list changes only when it is told itself.
    void Link(BaseBrickPhysicsPrimitiveElement* other) override { linked.AppendUnique(other); }
    void Unlink(BaseBrickPhysicsPrimitiveElement* other) override { linked.Remove(other); }
    void SetTransformation(const Matrix3D& transformation) override { placementInRigid = transformation; }

    BasicArray<Shape> shapes;
    BasicArray<BaseBrickPhysicsPrimitiveElement*> linked;
    Matrix3D placementInRigid;
};

} // namespace VARO::Testing
