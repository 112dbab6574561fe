#pragma once

#include "Base/RefPointer.h"

namespace VARO {

class BaseBrickPhysics;
class Directory;

// What the scene manager asks of the application: the render switches decided at set-up
// (read each time they are needed), the user's data folder and the physics creator.
class BrickConnectSceneManagerHost
{
public:
    virtual bool GetUseShadersInScene() const = 0;
    virtual bool GetUseShadersInPalette() const = 0;
    virtual bool GetUseRoundEdges() const = 0;
    // Round edges cannot be drawn this run (their shader folder is missing).
    virtual void SwitchOffRoundEdges() = 0;
    // Null when the folder cannot be had.
    virtual RefPointer<Directory> GetUserDataDirectory() = 0;
    // Null when there is none.
    virtual BaseBrickPhysics* GetBrickPhysics() = 0;

protected:
    ~BrickConnectSceneManagerHost() = default;
};

} // namespace VARO
