#include "KIVLib/TestHooks/SceneControlTestHooks.h"

#include "KIVLib/TestHooks/LuaControlCentre.h"
#include "KIVLib/TestHooks/LuaModelDescription.h"
#include "KIVLib/Commands/GroupCommandButtonControl.h"
#include "KIVLib/Commands/GroupTreeViewControl.h"
#include "KIVLib/Commands/UnGroupButtonControl.h"
#include "KIVLib/Commands/DeconstructionCommand.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/FallingBricks.h"
#include "KIVLib/Modes/ViewMode.h"
#include "KIVLib/Palettes/DecorationToolControl.h"
#include "KIVLib/TestHooks/SceneControlArgument.h"
#include "KIVLib/Tools/HideToolControl.h"
#include "Connectivity/Scene.h"
#include "Render/OpenGLRender/Camera.h"
#include "Script/LuaControl.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "Resources/SimpleSound.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"

#include <utility>

namespace VARO {

namespace {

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
    const BrickConnectSceneControl* view = CheckSceneControlArgument(state);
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
    const BrickConnectSceneControl* view = CheckSceneControlArgument(state);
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
    CheckSceneControlArgument(state);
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

// What unattended runs compare between edits: the model as text, and how many steps the
// edit history holds to undo and to redo.
int DescribeModel(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
    // The loading thread fills the scene; a script waits for the load before it asks.
    if (view->IsLoadingModel())
        return luaL_error(state, "DescribeModel: the model is still loading");
    LuaPushString(state, LuaModelDescription::Describe(*view));
    return 1;
}

// How many bricks the model has, nil while it is still loading or the view is still building
// the loaded bricks' meshes (until then a frame shows only part of the model): cheap enough
// for a benchmark to ask on every tick without slowing what it measures.
int CountLoadedBricks(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
    const Scene* scene = view->GetScene();
    if (view->IsLoadingModel() || view->HasPendingMeshes() || scene == nullptr)
        lua_pushnil(state);
    else
        lua_pushnumber(state, static_cast<lua_Number>(scene->GetBricks().GetSize()));
    return 1;
}

int GetUndoDepth(lua_State* state)
{
    const UndoManager* history = CheckSceneControlArgument(state)->GetUndoManager();
    lua_pushnumber(state, history ? static_cast<lua_Number>(history->GetUndoStack().GetSize()) : 0.0);
    lua_pushnumber(state, history ? static_cast<lua_Number>(history->GetRedoStack().GetSize()) : 0.0);
    return 2;
}

// The view mode given as argument 2; a script error for another control.
const ViewMode& CheckViewModeArgument(lua_State* state)
{
    CheckSceneControlArgument(state);
    const auto* mode = dynamic_cast<const ViewMode*>(LuaControl::CheckBoundControlArg(state, 2));
    if (mode == nullptr)
        luaL_error(state, "argument 2 is not the view mode");
    return *mode;
}

// (view mode): whether its ambient sound plays, which the window does not show.
int IsAmbientSoundPlaying(lua_State* state)
{
    const SimpleSound* sound = CheckViewModeArgument(state).GetAmbientSound();
    lua_pushboolean(state, sound != nullptr && sound->IsPlaying());
    return 1;
}

// (view mode): whether the deconstruction's fall or rebuild still runs.
int IsDeconstructing(lua_State* state)
{
    const DeconstructionCommand* command = CheckViewModeArgument(state).GetDeconstructionCommand();
    const auto running = [](const FallingBricks* animation) { return animation != nullptr && animation->IsRunning(); };
    lua_pushboolean(state, command != nullptr &&
                               (running(command->GetFallAnimation()) || running(command->GetRebuildAnimation())));
    return 1;
}

// (view mode): where each body of its scenery stands now, the arena first and then the
// thrown balls, as a list of {x, y, z}.
int GetSceneryPositions(lua_State* state)
{
    const BasicArray<PhysicsSceneryElement*>& elements = CheckViewModeArgument(state).GetSceneryElements();
    lua_createtable(state, static_cast<int>(elements.GetSize()), 0);
    int index = 0;
    for (const PhysicsSceneryElement* element : elements)
    {
        Matrix3D placement;
        element->GetTransformation(placement);
        const Vector3 position = placement.GetTranslation();
        lua_createtable(state, 3, 0);
        const float coordinates[] = {position.x, position.y, position.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            lua_pushnumber(state, coordinates[axis]);
            lua_rawseti(state, -2, axis + 1);
        }
        lua_rawseti(state, -2, ++index);
    }
    return 1;
}

// Where the camera stands and the point it turns about, each as three numbers.
int GetCameraPlace(lua_State* state)
{
    const BrickConnectSceneControl* view = CheckSceneControlArgument(state);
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

// (x, y, z): where a point of the model shows in the view, so a script can point at a
// brick, a handle or a ring; nothing when the point lies behind the camera.
int ProjectToView(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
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

// (on, [share]): whether the view is drawn at a reduced size while its camera moves, and at
// what share of its width and height; off, every frame is drawn in full, as a picture to
// compare with or a frame rate to measure against.
int SetReducedWhileMoving(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
    view->GetMotionResolution().SetEnabled(lua_toboolean(state, 2) != 0);
    if (lua_isnumber(state, 3))
        view->GetMotionResolution().SetScale(static_cast<float>(lua_tonumber(state, 3)));
    return 0;
}

// How many frames the view has drawn at a reduced size, and whether the last one was.
int GetReducedFrames(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
    lua_pushnumber(state, view->GetMotionResolution().GetReducedFrameCount());
    lua_pushboolean(state, view->GetMotionResolution().IsShowingReduced());
    return 2;
}

const luaL_Reg sceneControlReadings[] = {
    {"SetReducedWhileMoving", SetReducedWhileMoving},
    {"GetReducedFrames", GetReducedFrames},
    {"GetSceneryPositions", GetSceneryPositions},
    {"IsAmbientSoundPlaying", IsAmbientSoundPlaying},
    {"IsDeconstructing", IsDeconstructing},
    {"GetUnhideButtonPosition", GetUnhideButtonPosition},
    {"GetDecorationItemPosition", GetDecorationItemPosition},
    {"GetGroupTreeControlPosition", GetGroupTreeControlPosition},
    {"GetGroupTreeRowCount", GetGroupTreeRowCount},
    {"DescribeModel", DescribeModel},
    {"CountLoadedBricks", CountLoadedBricks},
    {"GetUndoDepth", GetUndoDepth},
    {"GetCameraPlace", GetCameraPlace},
    {"GetScreenPoint", ProjectToView},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* SceneControlTestHooks::GetFunctions()
{
    return sceneControlReadings;
}

} // namespace VARO
