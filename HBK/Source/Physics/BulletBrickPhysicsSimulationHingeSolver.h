#pragma once

#include "Physics/BaseBrickPhysicsSimulationHingeSolver.h"
#include "Physics/BulletMoveTogetherHingeData.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"
#include "Physics/Tolerances.h"

namespace VARO {

class BulletPhysicsScene;

// Turns a connection that lies on closed loops by simulating them: the turned connection
// is driven by the joint each Change is given, every connection of the loops is held by a
// spring mirror, and a turn is accepted only when every joint is back in place, nothing
// sinks into anything and it happened within 1000 steps and one second. A refused turn
// puts everything back to the last accepted state.
class BulletBrickPhysicsSimulationHingeSolver : public BaseBrickPhysicsSimulationHingeSolver,
                                                public BulletMoveTogetherHingeData
{
public:
    static constexpr u32 maximumSteps = 1000;
    static constexpr u64 timeLimitMilliseconds = 1000;
    static constexpr float stepTime = 1.0f / 60.0f;
    // What the solvers accept of a joint: 0.03 and 0.25 units apart, axes within about 0.8
    // and 10 degrees, no miss.
    static constexpr Tolerances tolerances{0.0009f, 0.0625f, 0.9999f, 0.9848f, 0};
    // How far apart a kept turn leaves the loop's joints at most: well inside what a
    // placement tolerates, so the model saves and loads as it stands.
    static constexpr float closedGap = 0.001f;

    BulletBrickPhysicsSimulationHingeSolver(BulletPhysicsScene* scene,
                                            BaseBrickPhysicsConnectionHelper* hinge, bool side,
                                            const BasicArray<ActiveRigidElement>& activeElements,
                                            const BasicArray<BaseBrickPhysicsConnectionHelper*>& loopGroup);
    ~BulletBrickPhysicsSimulationHingeSolver() override;

    void Start() override;
    void Stop(bool* accept) override;
    void OnSnapshotRestored() override;
    // angle, axis and point are built into hingeHelper, the driving joint.
    bool Change(float angle, const Vector3* axis, const Vector3* point,
                BaseBrickPhysicsConnectionHelper* hingeHelper) override;

    // The steps the last Change made.
    u32 GetLastStepCount() const { return lastStepCount; }
    PhysicsSnapshot* GetSnapshot() const { return snapshot.Get(); }

private:
    // The first check of the mirrors, then of the loop group, that is not fulfilled.
    u32 CheckJoints();
    // Whether every connection of the loop group holds within the tolerances.
    bool LoopGroupHolds();
    void DeleteMirrors();
    // Moves the loop's elements until the drive stands at its target and every joint of
    // the loop meets; false when the loop does not close.
    bool CloseLoop(BaseBrickPhysicsConnectionHelper* drive);

    BulletPhysicsScene* kitScene;
    InterfacePointer<PhysicsSnapshot> snapshot;
    u32 lastStepCount = 0;
};

} // namespace VARO
