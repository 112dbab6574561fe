#pragma once

#include "Physics/BaseBrickPhysicsManualHingeSolver.h"
#include "Physics/BulletMoveTogetherHingeData.h"

namespace VARO {

class BulletPhysicsScene;

// The manual hinge solver on the kit. Its mirror list stays empty; it is there so that the
// driving joint finds a list on every kit hinge solver.
class BulletBrickPhysicsManualHingeSolver : public BaseBrickPhysicsManualHingeSolver,
                                            public BulletMoveTogetherHingeData
{
public:
    BulletBrickPhysicsManualHingeSolver(BulletPhysicsScene* scene, BaseBrickPhysicsConnectionHelper* hinge,
                                        bool side, const BasicArray<ActiveRigidElement>& activeElements,
                                        const BasicArray<BaseBrickPhysicsConnectionHelper*>& loopGroup);

    BulletPhysicsScene* GetKitScene() const { return kitScene; }

private:
    BulletPhysicsScene* kitScene;
};

} // namespace VARO
