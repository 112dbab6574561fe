#pragma once

struct luaL_Reg;

namespace VARO {

// What process tests read of the building view and the controls over it: where to press
// ("GetUnhideButtonPosition", "GetDecorationItemPosition", "GetGroupTreeControlPosition"),
// how many rows the group tree shows ("GetGroupTreeRowCount"), the model as text
// ("DescribeModel"), the depth of the edit history ("GetUndoDepth"), where the camera stands
// ("GetCameraPlace") and where a point of the model shows ("GetScreenPoint"), each of a
// SceneControl.
class SceneControlTestHooks
{
public:
    static const luaL_Reg* GetFunctions();
};

} // namespace VARO
