#pragma once

#include "Connectivity/Scene.h"

namespace VARO {

// Told, on the loading thread, of every brick a load creates and of how far it has come.
class Scene::LoadCallback
{
public:
    virtual ~LoadCallback() = default;
    // False drops this one brick.
    virtual bool OnBrickCreated(const StorageScene2::Brick* stored, Brick* brick) = 0;
    // 0 to 25 while the bricks are made, 25 to 100 while they are placed (for a model of
    // several batches, each batch's share so divided); false cancels.
    virtual bool OnProgress(u32 percent) = 0;
};

} // namespace VARO
