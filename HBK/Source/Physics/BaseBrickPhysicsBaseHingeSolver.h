#pragma once

#include "Base/BasicArray.h"
#include "Physics/ActiveRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationSolver.h"

namespace VARO {

class BaseBrickPhysicsConnectionHelper;
struct Vector3;

// What every hinge solver keeps: the turned connection, which of its sides moves, the
// elements a turn moves and the connections that share closed loops with it. It stays
// installed between turns of the same connection on the same side.
class BaseBrickPhysicsBaseHingeSolver : public BaseBrickPhysicsSimulationSolver
{
public:
    // side true: the connection's first element moves.
    BaseBrickPhysicsBaseHingeSolver(BaseBrickPhysicsScene* scene, BaseBrickPhysicsConnectionHelper* hinge,
                                    bool side, const BasicArray<ActiveRigidElement>& activeElements,
                                    const BasicArray<BaseBrickPhysicsConnectionHelper*>& loopGroup);

    // A hinge solver never finishes by itself: each turn is one Change.
    u32 StepSimulation(float /*timeStep*/) override { return 0; }
    // A user's edit ends the turning.
    void Pause() override;
    // An element this solver moves is leaving the scene: the turning ends first, while the
    // joints that stand in for its connections can still be put back.
    void OnElementRemoved(BaseBrickPhysicsRigidElement* element) override;
    // Likewise for a connection it turns or holds.
    void OnConnectionRemoved(BaseBrickPhysicsConnectionHelper* connection) override;

    bool IsFor(BaseBrickPhysicsConnectionHelper* connection, bool movingSide) const
    {
        return connection == hinge && movingSide == side;
    }
    // Turns by angle about axis through point (both in the moving element's frame);
    // hingeHelper is the joint that drives the turn. False when the turn was refused and
    // every element is back where it was.
    virtual bool Change(float angle, const Vector3* axis, const Vector3* point,
                        BaseBrickPhysicsConnectionHelper* hingeHelper) = 0;

    BaseBrickPhysicsConnectionHelper* GetHinge() const { return hinge; }
    bool GetSide() const { return side; }
    const BasicArray<ActiveRigidElement>& GetActiveElements() const { return activeElements; }
    const BasicArray<BaseBrickPhysicsConnectionHelper*>& GetLoopGroup() const { return loopGroup; }

protected:
    BaseBrickPhysicsRigidElement* GetMovingElement() const;
    bool Moves(BaseBrickPhysicsRigidElement* element) const;

    BaseBrickPhysicsConnectionHelper* hinge;
    bool side;
    BasicArray<ActiveRigidElement> activeElements;
    BasicArray<BaseBrickPhysicsConnectionHelper*> loopGroup;
};

} // namespace VARO
