#pragma once

#include "Base/Notifier.h"
#include "KIVLib/Application/BrickConnectSceneControlObserver.h"

namespace VARO {

class BrickConnectSceneManager;

// The building view: the one control that shows the scene in 3D. This is its frame as
// the scene manager sees it: a counted object whose observers (the tools among them)
// attach to it.
class BrickConnectSceneControl : public Notifier<BrickConnectSceneControlObserver>
{
public:
    // The manager is not counted: it outlives every view.
    explicit BrickConnectSceneControl(BrickConnectSceneManager* manager) : sceneManager(manager) {}
    ~BrickConnectSceneControl() override = default;

    BrickConnectSceneManager* GetSceneManager() const { return sceneManager; }

private:
    BrickConnectSceneManager* sceneManager;
};

} // namespace VARO
