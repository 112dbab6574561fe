#pragma once

#include "Script/LuaControl.h"

namespace VARO {

class BrickConnectSceneControl;

// The building view as the script class "SceneControl" (base "Control"): resetting,
// orbiting and zooming its camera, where it and the controls over it lie in the window.
// Only native code makes its objects.
class LuaSceneControl : public LuaControl
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);
    // A new "SceneControl" table bound to a new binding of the view.
    static LuaPlus::LuaObject CreateLuaObject(LuaPlus::LuaState* state, BrickConnectSceneControl* sceneControl);

    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;

    // Null while detached or on a control of another class.
    BrickConnectSceneControl* GetSceneControl() const { return sceneControl; }

    // The zoom step per unit of factor at a camera distance from the target.
    static float ZoomStep(float distance);

private:
    BrickConnectSceneControl* sceneControl = nullptr;
};

} // namespace VARO
