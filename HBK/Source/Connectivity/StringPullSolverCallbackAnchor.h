#pragma once

#include "Base/BasicMap.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Connectivity/Aligner.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StringPullSolverCallback.h"

namespace VARO {

// One string of a string pull: pulls its attach point to its target point, and aligns an
// axle of the pulled brick into the nearest fitting axle of another brick near the target.
class StringPullSolverCallback::Anchor : public Object
{
public:
    // Axles farther than this from the target point are out of reach.
    static constexpr float Reach = 1.0f;

    // Ranks every field of the anchored body by its distance from the first target point.
    Anchor(Scene* scene, AnchorPhysicsSolverAnchor* solverAnchor);

    void Step(float timeStep);
    // Looks for a target near the (new) target point and restarts or stops the aligner.
    void PickTarget();
    // The squared distance of an axle field (world frame of its element given) from the
    // target point when it is within reach, else the largest float.
    float ScoreField(const ConnectionField* field, const Matrix3D& elementWorld) const;
    void ChooseTarget(const Scene::PlacedElements& picked);

    AnchorPhysicsSolverAnchor* GetSolverAnchor() const { return solverAnchor; }
    const Aligner::Field& GetOwnField() const { return ownField; }
    const Aligner::Field& GetTargetField() const { return targetField; }
    Aligner* GetAligner() const { return aligner.Get(); }
    // The fields of the pulled body, best ranked first.
    const BasicMultimap<float, Aligner::Field>& GetOwnFields() const { return ownFields; }

private:
    void RankOwnFields();

    AnchorPhysicsSolverAnchor* solverAnchor;
    Scene* scene;
    Aligner::Field ownField;
    Aligner::Field targetField;
    BasicMultimap<float, Aligner::Field> ownFields;
    RefPointer<Aligner> aligner;
};

} // namespace VARO
