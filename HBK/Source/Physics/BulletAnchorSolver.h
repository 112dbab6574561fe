#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Physics/BulletAnchorInterfacePart.h"
#include "Physics/Tolerances.h"
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationSolver.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"

#include <memory>

namespace VARO {

class AnchorPhysicsSolverCallback;
class BulletPhysicsRigidElement;
class BulletPhysicsScene;
class KitJoint;
class KitPart;
class PointGravitationAction;

// Drags elements through the simulation for the pull tools. Every anchor holds one element
// with any of six holds (a pull towards a point, ball, cylinder, orientation, line and
// reverse line) and moves the elements given with it; everything connected follows through
// its connections. Each RunSolver steps three times by 1/30 s; a step that tears a
// connection is undone and repeated once. The holds start soft, stiffen while the
// connections keep up, turn rigid on arrival and fall back to a quarter after a tear. The
// solver never ends by itself.
class BulletAnchorSolver : public BaseBrickPhysicsSimulationSolver,
                           public SolverInterfacePart<AnchorPhysicsSolver>
{
public:
    // The count is the Object's; the interface parts answer 0xFFFFFFFF.
    using Object::AddRef;
    using Object::Release;

    static constexpr float linearDampingFactor = 10.0f;
    static constexpr float angularDampingFactor = 10.0f;
    static constexpr float maxLinearForce = 10000.0f;
    static constexpr float maxAngularForce = 10000.0f;
    static constexpr float stepTime = 1.0f / 30.0f;
    static constexpr u32 stepsPerRun = 3;
    static constexpr Tolerances stepTolerances{0.0009f, 0.005625f, 0.9999f, 0.9848f, 0};
    static constexpr Tolerances stateTolerances{0.0009f, 0.0625f, 0.9999f, 0.9848f, 0};

    // One rigid element that any anchor moves, with what its body's damping was before.
    class ActiveElement : public Object
    {
    public:
        ActiveElement(BulletAnchorSolver* solver, BulletPhysicsRigidElement* element);
        ~ActiveElement() override;

        BulletPhysicsRigidElement* element;
        u32 useCount = 1;
        double savedLinearDamping = 0.0;
        double savedAngularDamping = 0.0;
    };

    class Anchor;

    BulletAnchorSolver(BulletPhysicsScene* scene, AnchorPhysicsSolverCallback* callback);
    ~BulletAnchorSolver() override;

    void Start() override {}
    // Puts the elements back to the last good state when a connection is not in place, and
    // removes every anchor; the decision stays.
    void Stop(bool* accept) override;
    u32 StepSimulation(float timeStep) override;
    void Pause() override;
    // Losing an element it moves or a connection it checks stops it first.
    void OnElementRemoved(BaseBrickPhysicsRigidElement* element) override;
    void OnConnectionRemoved(BaseBrickPhysicsConnectionHelper* connection) override;

    AnchorPhysicsSolverAnchor* AddAnchor(BaseBrickPhysicsRigidElement* element,
                                         const Matrix3D& anchorTransformation,
                                         const Matrix3D& targetTransformation, u32 count,
                                         BaseBrickPhysicsRigidElement* const* elements) override;

    AnchorPhysicsSolver* GetAnchorPart()
    {
        return static_cast<SolverInterfacePart<AnchorPhysicsSolver>*>(this);
    }
    const BasicArray<RefPointer<ActiveElement>>& GetActiveElements() const { return activeElements; }
    const BasicArray<BaseBrickPhysicsConnectionHelper*>& GetConnections() const { return connections; }
    u32 GetAnchorCount() const { return anchors.GetSize(); }
    PhysicsSnapshot* GetSnapshot() const { return snapshot.Get(); }
    // The kit steps the last StepSimulation made.
    u32 GetLastStepCount() const { return lastStepCount; }
    BulletPhysicsScene* GetKitScene() const { return kitScene; }
    AnchorPhysicsSolverCallback* GetAnchorCallback() const { return anchorCallback; }
    // The static body that holds the world side of every hold.
    KitPart& GetWorldPart() { return *worldPart; }
    // Whether every connection of the moved elements is exactly in place.
    bool ConnectionsHold(const Tolerances& tolerances);

protected:
    Object& GetSolverObject() override { return *this; }
    u32 AnswerSolverInterface(const InterfaceId& id, void** out) override;
    PhysicsSolverCallback* GetSolverCallback() override { return GetSolverCallbackInterface(); }

private:
    friend class Anchor;

    // Run by Anchor::Remove: releases the anchor's elements and forgets it.
    void RemoveAnchor(Anchor* anchor);
    u32 FindAnchor(const Anchor* anchor) const;
    void ActivateElement(BulletPhysicsRigidElement* element, bool& added);
    void ReleaseElement(BulletPhysicsRigidElement* element, bool& erased);
    void RebuildConnections();
    void TakeSnapshot();
    u32 CheckConnections(const Tolerances& tolerances);

    BulletPhysicsScene* kitScene;
    AnchorPhysicsSolverCallback* anchorCallback;
    std::unique_ptr<KitPart> worldPart;
    BasicArray<RefPointer<ActiveElement>> activeElements;
    BasicArray<BaseBrickPhysicsConnectionHelper*> connections;
    InterfacePointer<PhysicsSnapshot> snapshot;
    BasicArray<RefPointer<Anchor>> anchors;
    u32 lastStepCount = 0;
};

// One held element with its holds.
class BulletAnchorSolver::Anchor : public Object, public BulletAnchorInterfacePart
{
public:
    using Object::AddRef;
    using Object::Release;

    // How a ramped hold stands: its force limits and whether it has turned rigid.
    struct Ramp
    {
        float linear = 0.0f;
        float angular = 0.0f;
        bool rigid = false;
    };

    Anchor(BulletAnchorSolver* solver, BulletPhysicsRigidElement* element,
           const Matrix3D& anchorTransformation, const Matrix3D& targetTransformation, u32 count,
           BaseBrickPhysicsRigidElement* const* elements);
    ~Anchor() override;

    AnchorPhysicsSolverAnchor* GetInterface() { return this; }
    void SetUserValue(u32 value) override { userValue = value; }
    u32 GetUserValue() override { return userValue; }
    BaseBrickPhysicsRigidElement* GetElement() override;
    const Matrix3D& GetAnchorTransformation() override { return anchorTransformation; }
    const Matrix3D& GetTargetTransformation() override { return targetTransformation; }
    u32 GetElementCount() override { return elements.GetSize(); }
    BaseBrickPhysicsRigidElement* const* GetElements() override { return elements.GetData(); }
    void SetTargetTransformation(const Matrix3D& transformation) override;
    void Remove() override;
    void RemovePull() override;
    void SetPull(const Vector3& localPoint, const Vector3& target) override;
    void RemoveBallJoint() override;
    void SetBallJoint(const Vector3& localPoint, const Vector3& target) override;
    void RemoveCylindricalJoint() override;
    void SetCylindricalJoint(const Vector3& localPoint, const Vector3& localAxis, const Vector3& targetPoint,
                             const Vector3& targetAxis) override;
    void RemoveOrientationHold() override;
    void SetOrientationHold(const float* maxTorque) override;
    void SetOrientationHoldTo(const Matrix3D& orientation, const float* maxTorque) override;
    void RemoveLineJoint() override;
    void SetLineJoint(const Vector3& localPoint, const Vector3& localAxis, const Vector3& targetPoint,
                      const Vector3& targetAxis, const Vector3& offsetDirection,
                      const float* distance) override;
    void RemoveReverseLineJoint() override;
    void SetReverseLineJoint(const Vector3& localPoint, const Vector3& localAxis, const Vector3& targetPoint,
                             const Vector3& targetAxis, const Vector3& offsetDirection,
                             const float* distance) override;
    u32 GetState() override;
    void EnableShapes(const PhysicsGeometryIdentifier* shapes, s32 count) override;
    void DisableShapes(const PhysicsGeometryIdentifier* shapes, s32 count) override;

    // After every step: the holds stiffen when result is not a tear, and fall back when it is.
    virtual void Update(u32 result);

    bool IsAttached() const { return solver != nullptr; }
    const BasicArray<BaseBrickPhysicsRigidElement*>& GetElementList() const { return elements; }
    double GetPullStrength() const;
    bool HasPull() const { return pull != nullptr; }
    const Ramp& GetBallRamp() const { return ball; }
    const Ramp& GetCylinderRamp() const { return cylinder; }
    const Ramp& GetLineRamp() const { return line; }
    const Ramp& GetReverseLineRamp() const { return reverseLine; }
    bool HasBallJoint() const { return ballJoint != nullptr; }
    bool HasCylindricalJoint() const { return cylinderLinear != nullptr; }
    bool HasOrientationHold() const { return orientation != nullptr; }
    bool HasLineJoint() const { return lineLinear != nullptr; }
    bool HasReverseLineJoint() const { return reverseLinear != nullptr; }

protected:
    Object& GetAnchorObject() override { return *this; }

private:
    friend class BulletAnchorSolver;

    // Forgets the solver after it dropped the anchor.
    void Detach();
    void RemoveAllHolds();
    void SetShapesEnabled(const PhysicsGeometryIdentifier* shapes, s32 count, bool enabled);
    // The held element's present transformation, as the last step left it.
    Matrix3D GetHeldTransformation() const;
    bool IsOnLine(const Vector3& localPoint, const Vector3& localAxis, const Vector3& targetPoint,
                  const Vector3& targetAxis, float tolerance) const;
    bool IsParallel(const Vector3& localAxis, const Vector3& targetPoint, const Vector3& targetAxis) const;
    bool AnyElementMoving() const;
    u32 MovingCheck() const;
    void UpdateBall(bool good);
    void UpdateCylinder(bool good);
    void UpdateLine(bool good, Ramp& ramp, KitJoint* linear, KitJoint* angular, const Vector3& localPoint,
                    const Vector3& localAxis, const Vector3& targetPoint, const Vector3& targetAxis);
    std::unique_ptr<KitJoint> MakeWorldJoint(const Vector3& worldPoint, const Vector3& worldAxis,
                                             const Vector3& worldZero, const Vector3& localPoint,
                                             const Vector3& localAxis, const Vector3& localZero,
                                             bool bodyFirst);
    void AddJoint(KitJoint& joint);
    void MakeLineJoints(bool reverse, const Vector3& localPoint, const Vector3& localAxis,
                        const Vector3& targetPoint, const Vector3& targetAxis, const Vector3& offsetDirection,
                        float distance);

    RefPointer<BulletAnchorSolver> solver;
    u32 userValue = 0;
    BulletPhysicsRigidElement* element;
    Matrix3D anchorTransformation;
    Matrix3D targetTransformation;
    BasicArray<BaseBrickPhysicsRigidElement*> elements;

    std::unique_ptr<KitJoint> ballJoint;
    Vector3 ballTarget;
    Vector3 ballPoint;
    Ramp ball;

    // A cylinder holds the point on the line with one joint and the axis along it with another.
    std::unique_ptr<KitJoint> cylinderLinear;
    std::unique_ptr<KitJoint> cylinderAngular;
    Vector3 cylinderPoint;
    Vector3 cylinderAxis;
    Vector3 cylinderTargetPoint;
    Vector3 cylinderTargetAxis;
    Ramp cylinder;

    std::unique_ptr<KitJoint> orientation;

    std::unique_ptr<KitJoint> lineLinear;
    std::unique_ptr<KitJoint> lineAngular;
    Vector3 linePoint;
    Vector3 lineAxis;
    Vector3 lineTargetPoint;
    Vector3 lineTargetAxis;
    Vector3 lineOffsetDirection;
    Vector3 lineTargetOffsetPoint;
    Ramp line;

    std::unique_ptr<KitJoint> reverseLinear;
    std::unique_ptr<KitJoint> reverseAngular;
    Vector3 reversePoint;
    Vector3 reverseAxis;
    Vector3 reverseTargetPoint;
    Vector3 reverseTargetAxis;
    Vector3 reverseOffsetDirection;
    Ramp reverseLine;

    RefPointer<PointGravitationAction> pull;
};

} // namespace VARO
