/*
 * Decides for one string whether it simply pulls or an aligner steers it. Construction ranks the
 * pulled body's fields; PickTarget gathers elements near the target point, ChooseTarget pairs an
 * own field with one of theirs, and Step acts on the pair. ownField and targetField carry the
 * choice between calls, and in Step a running aligner takes precedence over them.
 */
#include "Connectivity/StringPullSolverCallbackAnchor.h"

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Sphere.h"
#include "ConnectionFields/ConnectionFieldLineHelper.h"
#include "Connectivity/AxleAligner.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/ScenePrimitiveSpherePicker.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"

#include <cfloat>

namespace VARO {

StringPullSolverCallback::Anchor::Anchor(Scene* owner, AnchorPhysicsSolverAnchor* anchor)
    : solverAnchor(anchor), scene(owner)
{
    RankOwnFields();
}

void StringPullSolverCallback::Anchor::RankOwnFields()
{
    // Scored once, against the first target point: the own axles nearest where the string
    // was first pulled are tried first for as long as the pull lasts.
    ForEachAnchoredElement(solverAnchor, [this](PrimitiveElement* element, const Matrix3D& world) {
        // Fields that score FLT_MAX are filed too, so they come last in the ranking but can still
        // be matched.
        for (const RefPointer<ConnectionField>& field : element->GetFields())
            ownFields.Insert(ScoreField(field.Get(), world), Aligner::Field{element, field.Get(), 0});
    });
}

// The distance is measured to the whole axle segment, not to its origin: an axle passing 0.5 from
// the target scores 0.25, while one exactly 1 away fails the strict comparison and scores FLT_MAX.
float StringPullSolverCallback::Anchor::ScoreField(const ConnectionField* field,
                                                   const Matrix3D& elementWorld) const
{
    if (field->GetKind() != ConnectionFieldKind::Axle)
        return FLT_MAX;
    const auto* axle = dynamic_cast<const ConnectionFieldLineHelper*>(field);
    if (!axle)
        return FLT_MAX;
    const Matrix3D frame = elementWorld * field->GetTransformation();
    const Vector3 start = frame.GetTranslation();
    const Vector3 end = Vector3(0.0f, axle->GetLength(), 0.0f) * frame;
    const Vector3 targetPoint = solverAnchor->GetTargetTransformation().GetTranslation();
    const float distanceSquared = SegmentPointDistanceSquared(start, end, targetPoint);
    return distanceSquared < Reach * Reach ? distanceSquared : FLT_MAX;
}

// Rank beats distance: the first own field with a partner in reach wins, even if a later one has a
// nearer partner. FLT_MAX never beats the starting best, so fields out of reach or of another kind
// are not chosen. Without a match targetField stays none and ownField keeps its old value.
void StringPullSolverCallback::Anchor::ChooseTarget(const Scene::PlacedElements& picked)
{
    targetField = Aligner::Field();
    float best = FLT_MAX;
    for (const auto& own : ownFields)
    {
        for (const Pair<PrimitiveElement*, Matrix3D>& entry : picked)
        {
            PrimitiveElement* element = entry.first;
            if (IsOnAnchoredBody(element, solverAnchor))
                continue;
            Matrix3D world;
            element->GetTransformation(world);
            for (const RefPointer<ConnectionField>& field : element->GetFields())
            {
                if (!own.second.field->CanConnectType(field.Get()))
                    continue;
                const float score = ScoreField(field.Get(), world);
                if (score < best)
                {
                    ownField = own.second;
                    targetField = Aligner::Field{element, field.Get(), 0};
                    best = score;
                }
            }
        }
        if (!targetField.IsNone())
            break;
    }
}

void StringPullSolverCallback::Anchor::PickTarget()
{
    const Sphere reach(solverAnchor->GetTargetTransformation().GetTranslation(), Reach);
    Scene::PlacedElements picked;
    Scene::PrimitiveSpherePicker picker(reach, &picked);
    scene->Pick(picker);
    ChooseTarget(picked);
    if (aligner)
        aligner->FollowPick(ownField, targetField);
    // A step of zero time makes the new choice take effect at once instead of at the next solver
    // step.
    Step(0.0f);
}

void StringPullSolverCallback::Anchor::Step(float timeStep)
{
    if (aligner)
    {
        aligner->Step(timeStep);
        // Once the finished aligner is released, the next call chooses again between a plain pull
        // and a new aligner.
        if (aligner->IsFinished())
            aligner = nullptr;
        return;
    }
    if (targetField.IsNone())
    {
        solverAnchor->SetPull(solverAnchor->GetAnchorTransformation().GetTranslation(),
                              solverAnchor->GetTargetTransformation().GetTranslation());
        return;
    }
    if (targetField.field->GetKind() == ConnectionFieldKind::Axle)
    {
        aligner = Make<AxleAligner>(solverAnchor, ownField, targetField);
        aligner->Start();
    }
}

} // namespace VARO
