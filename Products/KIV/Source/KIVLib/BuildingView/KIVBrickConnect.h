#pragma once

#include "Connectivity/BrickConnect.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerServices.h"

namespace VARO {

// The application's creator: its bricks remember their palette bricks and its parts
// keep render data for the building view's scene manager.
class KIVBrickConnect : public BrickConnect
{
public:
    using BrickConnect::BrickConnect;

    // Set by the scene manager right after construction; not counted.
    void SetSceneManager(BrickConnectSceneManagerServices* manager) { sceneManager = manager; }
    BrickConnectSceneManagerServices* GetSceneManager() const { return sceneManager; }

    Brick* CreateBrick(u32 designID) override;
    Part* CreatePart(Primitive* primitive) override;
    // The same palette brick; the item numbers stay empty.
    Brick* CloneBrick(Brick* brick) override;
    ~KIVBrickConnect() override = default;

private:
    BrickConnectSceneManagerServices* sceneManager = nullptr;
};

} // namespace VARO
