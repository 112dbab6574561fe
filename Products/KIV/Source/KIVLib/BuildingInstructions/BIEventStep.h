#pragma once

#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingInstructions/BIEvent.h"

namespace VARO {

// Begins a building step, seen through a camera of the model when it has one.
class BIEventStep : public BIEvent
{
public:
    explicit BIEventStep(StorageScene2::Camera* stepCamera) : BIEvent(StepKind), camera(stepCamera) {}

    StorageScene2::Camera* GetCamera() const { return camera.Get(); }
    void SetCamera(StorageScene2::Camera* stepCamera) { camera = stepCamera; }

private:
    RefPointer<StorageScene2::Camera> camera;
};

} // namespace VARO
