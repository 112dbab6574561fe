#include "KIVLib/Application/LuaSceneControl.h"

#include "Base/Key.h"
#include "KIVLib/Application/BrickConnectSceneControl.h"
#include "KIVLib/Application/LuaControlCentre.h"
#include "KIVLib/Application/LuaModelDescription.h"
#include "KIVLib/Commands/GroupCommandButtonControl.h"
#include "KIVLib/Commands/GroupTreeViewControl.h"
#include "KIVLib/Commands/UndoManager.h"
#include "KIVLib/Commands/UnGroupButtonControl.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/DecorationToolControl.h"
#include "KIVLib/Tools/HideToolControl.h"
#include "Render/OpenGLRender/Camera.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/ControlManager.h"

#include <algorithm>
#include <utility>

namespace VARO {

namespace {

constexpr float kMinimumZoomStep = 0.032f;

BrickConnectSceneControl* CheckSceneControl(lua_State* state)
{
    return LuaCheckBoundNative<BrickConnectSceneControl, LuaSceneControl>(
        state, 1, [](LuaSceneControl& binding) { return binding.GetSceneControl(); });
}

int ResetCamera(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    view->ResetCamera();
    if (!view->GetManager() || !view->GetManager()->IsDrawing())
        view->Invalidate(false);
    return 0;
}

// The pixel rows the panels over the view cover at its top and bottom.
int SetFramingInsets(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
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
    float step = kMinimumZoomStep;
    if (const Camera* camera = view->GetCamera())
    {
        Matrix3D cameraToWorld;
        if (cameraToWorld.Invert(camera->GetViewMatrix()))
            step = LuaSceneControl::ZoomStep((cameraToWorld.GetTranslation() - view->GetCameraTarget()).GetLength());
    }
    const float factor = static_cast<float>(luaL_checknumber(state, 2));
    view->Zoom(step * factor);
    return 0;
}

// The view's point (x, y) in the manager's root coordinates, where the window's pointer
// events arrive.
Vector2 CheckViewPointInRoot(lua_State* state, BrickConnectSceneControl* view)
{
    const Vector2 local(static_cast<float>(luaL_checknumber(state, 2)), static_cast<float>(luaL_checknumber(state, 3)));
    return view->GetAbsolutePosition() + local;
}

// The pointer calls take the window's own route through the control manager, so scripts
// drive the view as a user's pointer does.
ControlManager* CheckManagerOfView(lua_State* state, BrickConnectSceneControl* view)
{
    ControlManager* manager = view->GetManager();
    if (manager == nullptr)
        luaL_error(state, "the view has no control manager");
    return manager;
}

int MovePointer(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    const Vector2 point = CheckViewPointInRoot(state, view);
    CheckManagerOfView(state, view)->OnMouseMove(point);
    return 0;
}

// The button of a pointer call: 0 primary (the default), 1 secondary.
u32 OptionalButton(lua_State* state, int index)
{
    const lua_Number button = luaL_optnumber(state, index, 0);
    if (button != 0 && button != 1)
        luaL_argerror(state, index, "the button is 0 (primary) or 1 (secondary)");
    return static_cast<u32>(button);
}

// Modifier keys held from here on, told to the manager as the window tells it: each change
// as the press or release of its key, carrying the new modifiers.
void HoldModifiers(ControlManager* manager, u32 held)
{
    static const struct
    {
        u32 modifier;
        Key key;
    } keys[] = {{KeyModifierShift, Key::Shift}, {KeyModifierCommand, Key::MacCommand}, {KeyModifierOption, Key::Alt}};
    for (const auto& row : keys)
    {
        const u32 before = manager->GetModifiers();
        if ((before & row.modifier) == (held & row.modifier))
            continue;
        const u32 after = (before & ~row.modifier) | (held & row.modifier);
        if (held & row.modifier)
            manager->OnKeyDown(row.key, after, false);
        else
            manager->OnKeyUp(row.key, after);
    }
}

// (x, y [, button [, modifiers]]): modifiers are the keys held from the press to the release.
u32 OptionalModifiers(lua_State* state, int index)
{
    return static_cast<u32>(luaL_optnumber(state, index, 0));
}

int ClickPointer(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    const Vector2 point = CheckViewPointInRoot(state, view);
    const u32 button = OptionalButton(state, 4);
    const u32 modifiers = OptionalModifiers(state, 5);
    ControlManager* manager = CheckManagerOfView(state, view);
    HoldModifiers(manager, modifiers);
    manager->OnMouseMove(point);
    manager->OnMouseDown(point, button);
    manager->OnMouseUp(point, button);
    HoldModifiers(manager, 0);
    return 0;
}

// A drag is a press, moves, and a release.
int PressPointer(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    const Vector2 point = CheckViewPointInRoot(state, view);
    const u32 button = OptionalButton(state, 4);
    const u32 modifiers = OptionalModifiers(state, 5);
    ControlManager* manager = CheckManagerOfView(state, view);
    HoldModifiers(manager, modifiers);
    manager->OnMouseMove(point);
    manager->OnMouseDown(point, button);
    return 0;
}

int ReleasePointer(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    const Vector2 point = CheckViewPointInRoot(state, view);
    const u32 button = OptionalButton(state, 4);
    ControlManager* manager = CheckManagerOfView(state, view);
    manager->OnMouseMove(point);
    manager->OnMouseUp(point, button);
    HoldModifiers(manager, 0);
    return 0;
}

// Where the camera stands and the point it turns about, each as three numbers.
int GetCamera(lua_State* state)
{
    const BrickConnectSceneControl* view = CheckSceneControl(state);
    if (view->GetCamera() == nullptr)
        return 0;
    for (const Vector3& point : {view->GetCameraPosition(), view->GetCameraTarget()})
    {
        lua_pushnumber(state, point.x);
        lua_pushnumber(state, point.y);
        lua_pushnumber(state, point.z);
    }
    return 6;
}

// Where the view, or the control given, lies in the window: a script reaches controls
// beside the view with the pointer calls.
int GetWindowPosition(lua_State* state)
{
    const Control* control = CheckSceneControl(state);
    if (!lua_isnoneornil(state, 2))
        control = LuaControl::CheckBoundControlArg(state, 2);
    const Vector2 position = control->GetAbsolutePosition();
    lua_pushnumber(state, position.x);
    lua_pushnumber(state, position.y);
    return 2;
}

// The middle of a control in window coordinates, or nil while it or a control it lies in
// is hidden.
int PushCentreIfShown(lua_State* state, const Control* control)
{
    for (const Control* shown = control; shown != nullptr; shown = shown->GetParent())
    {
        if (!shown->IsVisible())
            return PushControlCentre(state, nullptr);
    }
    return PushControlCentre(state, control);
}

// The middle of the view's unhide button in window coordinates, or nil while it is not shown.
int GetUnhideButtonPosition(lua_State* state)
{
    const BrickConnectSceneControl* view = CheckSceneControl(state);
    for (const Control* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    {
        if (dynamic_cast<const HideToolControl*>(child) != nullptr && child->IsVisible())
            return PushControlCentre(state, child);
    }
    return PushControlCentre(state, nullptr);
}

// (decoration): the decoration chooser's item that gives the picked face that decoration,
// or for 0 the item without one.
int GetDecorationItemPosition(lua_State* state)
{
    const BrickConnectSceneControl* view = CheckSceneControl(state);
    const u32 decoration = static_cast<u32>(luaL_checknumber(state, 2));
    for (const Control* child = view->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    {
        if (const auto* chooser = dynamic_cast<const DecorationToolControl*>(child))
        {
            if (const Control* item = chooser->FindItem(decoration))
                return PushCentreIfShown(state, item);
        }
    }
    return PushControlCentre(state, nullptr);
}

// The group tree's rows as they stand from top to bottom, folded ones left out.
void CollectShownRows(const BasicArray<RefPointer<GroupTreeViewControl::Branch>>& rows,
                      BasicArray<GroupTreeViewControl::Branch*>& shown)
{
    for (const RefPointer<GroupTreeViewControl::Branch>& row : rows)
    {
        shown.Append(row.Get());
        if (!row->collapsed)
            CollectShownRows(row->children, shown);
    }
}

const Control* RowControl(const GroupTreeViewControl::Branch& row, const String& name)
{
    const std::pair<const char*, const Control*> controls[] = {
        {"picture", row.picture.Get()},
        {"dissolve", row.ungroupButton.Get()},
        {"createSubgroup", row.addSubGroupButton.Get()},
        {"addBricks", row.addPartsButton.Get()},
        {"removeBricks", row.movePartsButton.Get()},
        {"disclosure", row.disclosureButton.Get()},
    };
    for (const auto& [key, control] : controls)
    {
        if (name == String(key))
            return control;
    }
    return nullptr;
}

// The rows of the group tree given as argument 2; none for another control.
BasicArray<GroupTreeViewControl::Branch*> CheckShownRows(lua_State* state)
{
    CheckSceneControl(state);
    const auto* tree = dynamic_cast<const GroupTreeViewControl*>(LuaControl::CheckBoundControlArg(state, 2));
    BasicArray<GroupTreeViewControl::Branch*> rows;
    if (tree != nullptr)
        CollectShownRows(tree->GetBranches(), rows);
    return rows;
}

// (group tree, row, name): a control of the tree's row that many from the top, by name:
// "picture", "dissolve", "createSubgroup", "addBricks", "removeBricks" or "disclosure".
int GetGroupTreeControlPosition(lua_State* state)
{
    const BasicArray<GroupTreeViewControl::Branch*> rows = CheckShownRows(state);
    const lua_Number row = luaL_checknumber(state, 3);
    const String name = LuaCheckString(state, 4);
    if (row < 1 || row > static_cast<lua_Number>(rows.GetSize()))
        return PushControlCentre(state, nullptr);
    return PushCentreIfShown(state, RowControl(*rows[static_cast<u32>(row) - 1], name));
}

// (group tree): how many rows the tree shows.
int GetGroupTreeRowCount(lua_State* state)
{
    lua_pushnumber(state, static_cast<lua_Number>(CheckShownRows(state).GetSize()));
    return 1;
}

// (x, y, z): where a point of the model shows in the view, so a script can point at a
// brick, a handle or a ring; nothing when the point lies behind the camera.
int GetScreenPoint(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    const Vector3 point(static_cast<float>(luaL_checknumber(state, 2)), static_cast<float>(luaL_checknumber(state, 3)),
                        static_cast<float>(luaL_checknumber(state, 4)));
    const Camera* camera = view->GetCamera();
    if (camera == nullptr)
        return 0;
    const Matrix3D clip = camera->GetProjectionMatrix() * camera->GetViewMatrix();
    const float* m = clip.m;
    const float x = m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12];
    const float y = m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13];
    const float w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
    if (w <= 0.0f)
        return 0;
    const Vector2 size = view->GetSize();
    lua_pushnumber(state, (x / w + 1.0f) * 0.5f * size.x);
    lua_pushnumber(state, (1.0f - y / w) * 0.5f * size.y);
    return 2;
}

// What unattended runs compare between edits: the model as text, and how many steps the
// edit history holds to undo and to redo.
int DescribeModel(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControl(state);
    // The loading thread fills the scene; a script waits for the load before it asks.
    if (view->IsLoadingModel())
        return luaL_error(state, "DescribeModel: the model is still loading");
    LuaPushString(state, LuaModelDescription::Describe(*view));
    return 1;
}

int GetUndoDepth(lua_State* state)
{
    const UndoManager* history = CheckSceneControl(state)->GetUndoManager();
    lua_pushnumber(state, history ? static_cast<lua_Number>(history->GetUndoStack().GetSize()) : 0.0);
    lua_pushnumber(state, history ? static_cast<lua_Number>(history->GetRedoStack().GetSize()) : 0.0);
    return 2;
}

const luaL_Reg sceneControlMethods[] = {
    {"ResetCamera", ResetCamera},
    {"SetFramingInsets", SetFramingInsets},
    {"RotateLeftRight", RotateLeftRight},
    {"RotateUpDown", RotateUpDown},
    {"ZoomInOut", ZoomInOut},
    {"MovePointer", MovePointer},
    {"ClickPointer", ClickPointer},
    {"PressPointer", PressPointer},
    {"ReleasePointer", ReleasePointer},
    {"GetWindowPosition", GetWindowPosition},
    {"GetCamera", GetCamera},
    {"GetScreenPoint", GetScreenPoint},
    {"GetUnhideButtonPosition", GetUnhideButtonPosition},
    {"GetDecorationItemPosition", GetDecorationItemPosition},
    {"GetGroupTreeControlPosition", GetGroupTreeControlPosition},
    {"GetGroupTreeRowCount", GetGroupTreeRowCount},
    {"DescribeModel", DescribeModel},
    {"GetUndoDepth", GetUndoDepth},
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
    const RefPointer<LuaSceneControl> binding = Make<LuaSceneControl>();
    if (!BindToControl(binding.Get(), view, table))
        return LuaPlus::LuaObject();
    return table;
}

bool LuaSceneControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    sceneControl = dynamic_cast<BrickConnectSceneControl*>(target);
    return true;
}

void LuaSceneControl::DetachFromControl()
{
    sceneControl = nullptr;
    LuaControl::DetachFromControl();
}

float LuaSceneControl::ZoomStep(float distance)
{
    // Far from the target one step covers more ground, but never less than a minimum.
    return std::max(kMinimumZoomStep, distance / 1000.0f);
}

} // namespace VARO
