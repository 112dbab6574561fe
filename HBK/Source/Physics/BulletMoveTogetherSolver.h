#pragma once

#include "Base/RefPointer.h"
#include "Physics/ActiveRigidElement.h"
#include "Physics/BulletMoveTogetherHingeData.h"
#include "Physics/Tolerances.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationSolver.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/MoveTogetherPhysicsSolver.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"

namespace VARO {

class BulletMoveTogetherHinge;
class BulletPhysicsScene;

// Moves two groups of bricks together by simulation, one step per RunSolver, until the
// joint between their fields is closed: success when every connection involved and the
// joint hold, nothing sinks in and everything has come to rest (not before the third step);
// failure when a connection tears or the bodies rest unfulfilled for more than 50 steps.
class BulletMoveTogetherSolver : public BaseBrickPhysicsSimulationSolver,
                                 public BulletMoveTogetherHingeData,
                                 public SolverInterfacePart<MoveTogetherPhysicsSolver>
{
public:
    // The count is the Object's; the interface parts answer 0xFFFFFFFF.
    using Object::AddRef;
    using Object::Release;

    static constexpr float stepTime = 1.0f / 60.0f;
    static constexpr u32 maximumSettledMisses = 50;
    // Damping of the moving bodies at the start, and the floor it decays to once locked.
    static constexpr double startDamping = 5.0;
    static constexpr double dampingDecay = 0.95;
    static constexpr double minimumDamping = 0.01;
    static constexpr Tolerances tolerances{0.0009f, 0.0625f, 0.9999f, 0.9848f, 0};

    BulletMoveTogetherSolver(BulletPhysicsScene* scene, PhysicsSolverCallback* callback);
    ~BulletMoveTogetherSolver() override;

    void Start() override;
    void Stop(bool* accept) override;
    u32 StepSimulation(float timeStep) override;
    void Pause() override;
    // Losing an element it moves or holds, or a connection of its loops, stops it first.
    void OnElementRemoved(BaseBrickPhysicsRigidElement* element) override;
    void OnConnectionRemoved(BaseBrickPhysicsConnectionHelper* connection) override;

    // Filled by the scene before it installs the solver.
    void SetHinge(BulletMoveTogetherHinge* newHinge);
    BasicArray<BaseBrickPhysicsConnectionHelper*>& GetLoopGroup() { return loopGroup; }
    BasicArray<ActiveRigidElement>& GetActiveElements() { return activeElements; }

    MoveTogetherPhysicsSolver* GetMoveTogetherPart()
    {
        return static_cast<SolverInterfacePart<MoveTogetherPhysicsSolver>*>(this);
    }
    BulletMoveTogetherHinge* GetHinge() const { return hinge.Get(); }
    u32 GetStepCount() const { return stepCount; }
    u32 GetSettledMisses() const { return settledMisses; }
    // The linear damping the moving bodies have now, in the kit's units of force per speed.
    double GetDamping() const { return damping; }

protected:
    Object& GetSolverObject() override { return *this; }
    u32 AnswerSolverInterface(const InterfaceId& id, void** out) override;
    PhysicsSolverCallback* GetSolverCallback() override { return GetSolverCallbackInterface(); }

private:
    // The first check of the mirrors, then of the loop group, that is not fulfilled.
    u32 CheckJoints();
    void SetMovingDamping(double value);
    void DeleteMirrors();

    BulletPhysicsScene* kitScene;
    BasicArray<BaseBrickPhysicsConnectionHelper*> loopGroup;
    BasicArray<ActiveRigidElement> activeElements;
    RefPointer<BulletMoveTogetherHinge> hinge;
    InterfacePointer<PhysicsSnapshot> snapshot;
    u32 stepCount = 0;
    u32 settledMisses = 0;
    double damping = 0.0;
};

} // namespace VARO
