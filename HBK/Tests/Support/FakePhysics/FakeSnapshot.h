/*
 * Serves tests as a snapshot held in plain arrays. It copies a list of element pointers when made
 * and, on each capture, reads every element's pose in list order, so after a capture a pose and
 * its element share an index. Clearing empties both lists and is counted.
 */
#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSnapshot.h"

namespace VARO::Testing {

class FakeSnapshot : public BaseBrickPhysicsSnapshot
{
public:
    FakeSnapshot(BaseBrickPhysicsScene* owner, BaseBrickPhysicsRigidElement* const* members, u32 memberCount)
        : BaseBrickPhysicsSnapshot(owner)
    {
        elements.Insert(0, members, members + memberCount);
    }

    void Capture() override
    {
        // Without this a second capture would append behind the old poses and the shared indices
        // would break.
        transformations.Clear();
        for (BaseBrickPhysicsRigidElement* element : elements)
        {
            Matrix3D transformation;
            element->GetTransformation(transformation);
            transformations.Append(transformation);
        }
    }
    u32 GetCount() override { return elements.GetSize(); }
    BaseBrickPhysicsRigidElement* GetElement(u32 index) override
    {
        return index < elements.GetSize() ? elements[index] : nullptr;
    }
    void Clear() override
    {
        elements.Clear();
        transformations.Clear();
        ++clearCount;
    }

    BasicArray<BaseBrickPhysicsRigidElement*> elements;
    BasicArray<Matrix3D> transformations;
    u32 clearCount = 0;
};

} // namespace VARO::Testing
