#pragma once

namespace VARO {

class BaseBrickPhysicsScene;

// The kit-facing side of a solver: the scene it runs on (not counted).
class BaseBrickPhysicsSimulationCallback
{
public:
    explicit BaseBrickPhysicsSimulationCallback(BaseBrickPhysicsScene* scene) : simulationScene(scene) {}
    virtual ~BaseBrickPhysicsSimulationCallback() = default;

    BaseBrickPhysicsScene* GetSimulationScene() const { return simulationScene; }

private:
    BaseBrickPhysicsScene* simulationScene;
};

} // namespace VARO
