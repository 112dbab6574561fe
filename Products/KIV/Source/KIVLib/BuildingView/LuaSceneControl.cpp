/*
 * Lets scripts steer the building view's camera through methods on a table bound to the view.
 * CreateLuaObject makes the table and a binding and joins them; AttachToControl then holds the
 * view's pointer until DetachFromControl clears it. Each script function first resolves its
 * argument 1 to the view and only then reads its other arguments.
 */
#include "KIVLib/BuildingView/LuaSceneControl.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "Render/OpenGLRender/Camera.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/ControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr float kMinimumZoomStep = 0.032f;

// Callers use the result without a null test, so they rely on this call not returning when there
// is no view behind the argument.
BrickConnectSceneControl* CheckSceneControl(lua_State* state)
{
    return LuaCheckBoundNative<BrickConnectSceneControl, LuaSceneControl>(
        state, 1, [](LuaSceneControl& binding) { return binding.GetSceneControl(); });
}

int ResetCamera(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    view->ResetCamera();
    // No redraw is requested while the manager is in the middle of drawing. A view without a
    // manager is still invalidated.
    if (!view->GetManager() || !view->GetManager()->IsDrawing())
        view->Invalidate(false);
    return 0;
}

// The pixel rows the panels over the view cover at its top and bottom.
int SetFramingInsets(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    // The third argument may be left out and then counts as 0, while a missing second one raises a
    // Lua error.
    view->SetFramingInsets(static_cast<float>(luaL_checknumber(state, 2)),
                           static_cast<float>(luaL_optnumber(state, 3, 0)));
    return 0;
}

int RotateLeftRight(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    view->RotateLeftRight(static_cast<float>(luaL_checknumber(state, 2)));
    return 0;
}

int RotateUpDown(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    view->RotateUpDown(static_cast<float>(luaL_checknumber(state, 2)));
    return 0;
}

int ZoomInOut(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    // This smallest step stays in use when the view has no camera or its view matrix cannot be
    // inverted.
    float step = kMinimumZoomStep;
    if (const Camera* camera = view->GetCamera())
    {
        Matrix3D cameraToWorld;
        // The view matrix maps the world into camera space, so the translation of its inverse is
        // the camera's position in the world.
        if (cameraToWorld.Invert(camera->GetViewMatrix()))
            step = LuaSceneControl::ZoomStep((cameraToWorld.GetTranslation() - view->GetCameraTarget()).GetLength());
    }
    const float factor = static_cast<float>(luaL_checknumber(state, 2));
    // At a distance of 100 the step is 0.1, so a factor of 2 zooms by 0.2.
    view->Zoom(step * factor);
    return 0;
}

// Where the view, or the control given, lies in the window.
int GetWindowPosition(lua_State* state)
{
    // The receiver is checked even when another control is given and its own position is not
    // needed.
    const Control* control = CheckSceneControl(state);
    if (!lua_isnoneornil(state, 2))
        control = LuaControl::CheckBoundControlArg(state, 2);
    const Vector2 position = control->GetAbsolutePosition();
    lua_pushnumber(state, position.x);
    lua_pushnumber(state, position.y);
    return 2;
}

const luaL_Reg sceneControlMethods[] = {
    {"ResetCamera", ResetCamera},
    {"SetFramingInsets", SetFramingInsets},
    {"RotateLeftRight", RotateLeftRight},
    {"RotateUpDown", RotateUpDown},
    {"ZoomInOut", ZoomInOut},
    {"GetWindowPosition", GetWindowPosition},
    {nullptr, nullptr},
};

} // namespace

void LuaSceneControl::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "SceneControl", "Control", sceneControlMethods);
    MakeLuaClassNotCreatable(classTable);
}

LuaPlus::LuaObject LuaSceneControl::CreateLuaObject(LuaPlus::LuaState* state, BrickConnectSceneControl* view)
{
    if (state == nullptr || view == nullptr)
        return LuaPlus::LuaObject();
    LuaPlus::LuaObject table = NewLuaInstance(state, "SceneControl");
    if (!table.IsTable())
        return LuaPlus::LuaObject();
    // This reference ends with the function, so how long the binding lives afterwards depends on
    // what BindToControl sets up.
    const RefPointer<LuaSceneControl> binding = Make<LuaSceneControl>();
    if (!BindToControl(binding.Get(), view, table))
        return LuaPlus::LuaObject();
    return table;
}

bool LuaSceneControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    // A control of another class gives null here, yet attaching still counts as a success.
    sceneControl = dynamic_cast<BrickConnectSceneControl*>(target);
    return true;
}

void LuaSceneControl::DetachFromControl()
{
    // Cleared first, so GetSceneControl already gives null while the base class detaches.
    sceneControl = nullptr;
    LuaControl::DetachFromControl();
}

// The minimum holds up to a distance of 32: a distance of 10 gives 0.032, and 500 gives 0.5.
float LuaSceneControl::ZoomStep(float distance)
{
    // Far from the target one step covers more ground, but never less than a minimum.
    return std::max(kMinimumZoomStep, distance / 1000.0f);
}

} // namespace VARO
