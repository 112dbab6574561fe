#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BrickConnectSceneControl;
class BrickConnectSceneControlTool;
class BrickConnectSceneManager;

// Hears when the scene manager serves another building view or switches tools.
class BrickConnectSceneManagerObserver
    : public Observer<BrickConnectSceneManager, BrickConnectSceneManagerObserver>
{
public:
    virtual void OnSceneControlChanged(BrickConnectSceneControl* /*previous*/,
                                       BrickConnectSceneControl* /*current*/)
    {
    }
    virtual void OnCurrentToolChanged(BrickConnectSceneControlTool* /*previous*/,
                                      BrickConnectSceneControlTool* /*current*/)
    {
    }
    ~BrickConnectSceneManagerObserver() override = default;
};

} // namespace VARO
