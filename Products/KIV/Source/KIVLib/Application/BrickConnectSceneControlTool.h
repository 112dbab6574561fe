#pragma once

#include "KIVLib/Application/BrickConnectSceneControlObserver.h"

namespace VARO {

// The base of the building view's editing tools. The scene manager attaches the current
// tool to the served view (OnConnect) and detaches it again (OnDisconnect).
class BrickConnectSceneControlTool : public BrickConnectSceneControlObserver
{
public:
    BrickConnectSceneControl* GetSceneControl() const { return GetSubject(); }
    ~BrickConnectSceneControlTool() override = default;
};

} // namespace VARO
