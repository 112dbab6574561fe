#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Connectivity/Aligner.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/RigidElement.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "SceneTestSupport.h"
#include "Support/FakePhysics/FakeAnchorSolverAnchor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {

// A scene of elements made from connectivity snippets, each standing alone in its own
// rigid element, and fake anchors on their bodies.
class PullWorld
{
public:
    // fields: the inside of a "Connectivity" element; body: more of the primitive file.
    PrimitiveElement* AddElement(const std::string& fields, const Matrix3D& placement,
                                 const std::string& body = "")
    {
        RefPointer<Primitive> primitive = MakePrimitive(
            nextDesign++,
            R"(<Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="1.6" maxZ="0.4"/></Bounding>)"
            "<Connectivity>" +
                fields + "</Connectivity>" + body);
        RefPointer<PrimitiveElement> element(
            world.creator->CreatePrimitiveElement(primitive.Get(), 0, placement));
        world.Place(element.Get());
        primitives.push_back(primitive);
        elements.push_back(element);
        return element.Get();
    }
    PrimitiveElement* AddElementAt(const std::string& fields, const Vector3& position,
                                   const std::string& body = "")
    {
        Matrix3D placement;
        placement.SetTranslationMatrix(position);
        return AddElement(fields, placement, body);
    }

    static Aligner::Field FieldOf(PrimitiveElement* element, u32 fieldIndex = 0, u32 featureIndex = 0)
    {
        return Aligner::Field{element, element->GetFields()[fieldIndex].Get(), featureIndex};
    }
    static BaseBrickPhysicsRigidElement* BodyOf(PrimitiveElement* element)
    {
        return element->GetPrimitiveRigidElement()->GetRigidElement()->GetPhysicsElement();
    }
    // Where the solver would have put the body: the element follows it.
    static void MoveBodyTo(PrimitiveElement* element, const Vector3& position)
    {
        Matrix3D pose;
        pose.SetTranslationMatrix(position);
        BodyOf(element)->SetTransformation(pose);
    }
    static Matrix3D BodyPose(PrimitiveElement* element)
    {
        Matrix3D pose;
        BodyOf(element)->GetTransformation(pose);
        return pose;
    }

    // An anchor on the element's body, attached at a point of the body, aimed at a world point.
    InterfacePointer<FakeAnchorSolverAnchor> MakeAnchor(PrimitiveElement* element, const Vector3& attachPoint,
                                                        const Vector3& targetPoint)
    {
        auto anchor =
            InterfacePointer<FakeAnchorSolverAnchor>::Adopt(new FakeAnchorSolverAnchor(BodyOf(element)));
        anchor->anchorTransformation.SetTranslationMatrix(attachPoint);
        anchor->targetTransformation.SetTranslationMatrix(targetPoint);
        return anchor;
    }

    SceneWorld world;
    std::vector<RefPointer<Primitive>> primitives;
    std::vector<RefPointer<PrimitiveElement>> elements;
    u32 nextDesign = 7700;
};

inline bool IsNear(const Vector3& a, const Vector3& b, float tolerance = 0.0001f)
{
    return a.IsEqual(b, tolerance);
}

} // namespace VARO::Testing
