#include "Connectivity/ClickPullSolverCallbackAnchor.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Cone.h"
#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Sphere.h"
#include "Connectivity/AxleAligner.h"
#include "Connectivity/PlanarAligner.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/SceneHideAwareConePicker.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"

#include <cfloat>
#include <cmath>

namespace VARO {

namespace {

// Own features within this squared distance of the grab point are offered.
constexpr float GrabReachSquared =
    ClickPullSolverCallback::Anchor::GrabReach * ClickPullSolverCallback::Anchor::GrabReach;
// How far along the pointer ray a feature may be hit.
constexpr float RayReach = 1000000.0f;
// A hit must be nearer than the best by more than this to replace it.
constexpr float HitTieTolerance = 0.0001f;

} // namespace

ClickPullSolverCallback::Anchor::Anchor(Scene* owner, AnchorPhysicsSolverAnchor* anchor,
                                        const Vector3& rayOrigin, const Vector3& rayDirection,
                                        const Vector3& grabPoint)
    : solverAnchor(anchor), scene(owner)
{
    CollectCandidates(grabPoint);
    Pick(rayOrigin, rayDirection);
}

void ClickPullSolverCallback::Anchor::CollectCandidates(const Vector3& grabPoint)
{
    // Once per grab: only features near where the brick was taken can be aligned.
    ForEachAnchoredElement(solverAnchor, [this, &grabPoint](PrimitiveElement* element,
                                                            const Matrix3D& world) {
        for (const RefPointer<ConnectionField>& field : element->GetFields())
            field->PickNearPoint(world * field->GetTransformation(), grabPoint, GrabReachSquared, candidates);
    });
}

void ClickPullSolverCallback::Anchor::Pick(const Vector3& rayOrigin, const Vector3& rayDirection)
{
    RigidElement* rigid = GetAnchoredRigidElement(solverAnchor);
    if (rigid)
    {
        // A cone as wide as the pulled brick seen from the ray's origin.
        Matrix3D body;
        rigid->GetWorldTransformation(body);
        BoundingBox box;
        rigid->GetBoundingBox(box, false);
        const Sphere bounds(box);
        const float distance = Distance(bounds.center * body, rayOrigin);
        Vector3 axis = rayDirection;
        axis.Normalize();
        Scene::ElementsByDistance picked;
        Scene::HideAwareConePicker picker(Cone(rayOrigin, axis, std::atan2(bounds.radius, distance)),
                                          &picked);
        scene->Pick(picker);
        ChooseTarget(picked, rayOrigin, rayDirection);
    }
    MoveTargetFrame(rayOrigin, rayDirection);
    // Another pair under the pointer is worth a new try.
    if (givenUpOwn != ownField || givenUpTarget != targetField)
        givenUpOwn = givenUpTarget = Aligner::Field();
    if (aligner)
        aligner->FollowPick(ownField, targetField);
    Step(0.0f);
}

void ClickPullSolverCallback::Anchor::MoveTargetFrame(const Vector3& rayOrigin, const Vector3& rayDirection)
{
    if (!targetField.IsNone())
    {
        Matrix3D targetWorld;
        targetField.element->GetTransformation(targetWorld);
        solverAnchor->SetTargetTransformation(targetWorld * targetField.field->GetTransformation() *
                                              hitFrame);
        return;
    }
    // No feature under the pointer: the target moves on the ray, as deep as the grab.
    RigidElement* rigid = GetAnchoredRigidElement(solverAnchor);
    if (!rigid)
        return;
    Matrix3D body;
    rigid->GetWorldTransformation(body);
    const Vector3 attachPoint = solverAnchor->GetAnchorTransformation().GetTranslation() * body;
    Vector3 hit;
    if (!RayPlaneIntersect(rayOrigin, rayDirection, Plane(rayDirection, attachPoint), hit))
        return;
    Matrix3D target = solverAnchor->GetTargetTransformation();
    target.SetTranslation(hit);
    solverAnchor->SetTargetTransformation(target);
}

void ClickPullSolverCallback::Anchor::ChooseTarget(const Scene::ElementsByDistance& picked,
                                                   const Vector3& rayOrigin, const Vector3& rayDirection)
{
    targetField = Aligner::Field();
    float best = FLT_MAX;
    for (u32 kind = 0; kind < ConnectionFieldKind::Count; ++kind)
        for (const ConnectionField::PickerAccumulator::PickedFeature& candidate : candidates.GetList(kind))
        {
            auto* ownElement = dynamic_cast<PrimitiveElement*>(candidate.field->GetContext());
            if (!ownElement)
                continue;
            for (const Scene::PrimitiveElementWithDistance& entry : picked)
            {
                PrimitiveElement* element = entry.element;
                if (IsOnAnchoredBody(element, solverAnchor))
                    continue;
                Matrix3D world;
                element->GetTransformation(world);
                for (const RefPointer<ConnectionField>& field : element->GetFields())
                {
                    if (!candidate.field->CanConnectType(field.Get()))
                        continue;
                    float distanceSquared = 0.0f;
                    u32 index = 0;
                    Matrix3D frame;
                    if (field->PickRay(world * field->GetTransformation(), rayOrigin, rayDirection,
                                       RayReach * RayReach, distanceSquared, index, frame) == 0)
                        continue;
                    const float distance = std::sqrt(distanceSquared);
                    if (best - distance <= HitTieTolerance ||
                        !candidate.field->CanConnectAt(candidate.pointIndex, field.Get(), index))
                        continue;
                    best = distance;
                    hitFrame = frame;
                    ownField = Aligner::Field{ownElement, const_cast<ConnectionField*>(candidate.field),
                                              candidate.pointIndex};
                    targetField = Aligner::Field{element, field.Get(), index};
                }
            }
        }
}

void ClickPullSolverCallback::Anchor::Step(float timeStep)
{
    if (aligner)
    {
        aligner->Step(timeStep);
        if (!aligner->IsFinished())
            return;
        // Given up or pulled out: a pair that would only repeat itself is not tried again
        // until the pointer leaves it, or the brick would go in and out for ever.
        if (!aligner->RetriesAtOnce())
        {
            givenUpOwn = aligner->GetOwnField();
            givenUpTarget = aligner->GetTargetField();
        }
        aligner = nullptr;
    }
    if (targetField.IsNone() || (ownField == givenUpOwn && targetField == givenUpTarget))
    {
        solverAnchor->SetPull(solverAnchor->GetAnchorTransformation().GetTranslation(),
                              solverAnchor->GetTargetTransformation().GetTranslation());
        return;
    }
    const u32 kind = targetField.field->GetKind();
    if (kind == ConnectionFieldKind::Axle)
        aligner = Make<AxleAligner>(solverAnchor, ownField, targetField);
    else if (kind == ConnectionFieldKind::Planar)
        aligner = Make<PlanarAligner>(solverAnchor, ownField, targetField);
    // A replaced aligner takes over within the same step.
    if (aligner)
        aligner->Start();
}

} // namespace VARO
