#pragma once

#include "KIVLib/Tools/LuaTool.h"

namespace VARO {

class HingeTool;

// The hinge tool as the script class "HingeTool" (base "Tool"): scripts hand it the
// minus/plus buttons and angle inputs of their own layout. Only native code makes its
// objects.
class LuaHingeTool : public LuaTool
{
public:
    explicit LuaHingeTool(BrickConnectSceneControlTool* tool);

    static void RegisterLuaClass(LuaPlus::LuaState* state);
    // A new table bound to the tool; nil when it has one already.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, HingeTool* tool);
};

} // namespace VARO
