#pragma once

#include "Base/String.h"

namespace VARO {

class BrickConnectSceneControl;

// The building view's model as plain text for unattended runs to compare: one sorted line
// per brick (design, per part its design, materials, decorations and placement), the
// groups by their members, how many rigid bodies and hidden bricks there are. Equal texts
// mean the same bricks at the same places in the same colours and groups, in any order.
class LuaModelDescription
{
public:
    static String Describe(BrickConnectSceneControl& view);
};

} // namespace VARO
