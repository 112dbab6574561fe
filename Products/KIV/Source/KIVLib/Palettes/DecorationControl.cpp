/*
 * Fills a pop-up grid with brick previews, one for each decoration the database maps to a part's
 * design and surface, plus one with that surface cleared. ShowDecorations empties the grid, copies
 * the picked brick's record once per preview, and sizes and shows the chooser only when there is a
 * real choice. The notification overrides only forward: a drag on one preview turns them all, a
 * primary click goes to the subclass through OnDecorationChosen, and a mouse that leaves empties
 * and hides the chooser. The scroll bar comes from a Lua hook and has to be injected again
 * whenever the grid is replaced.
 */
#include "KIVLib/Palettes/DecorationControl.h"

#include "Base/MainUpdater.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Palettes/KIVBrickControls.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/PalettePreviewLook.h"
#include "KIVLib/Palettes/PaletteSkin.h"
#include "KIVLib/Palettes/PopUpPointer.h"
#include "KIVLib/Core/SceneBrickRecord.h"
#include "Script/LuaControl.h"
#include "Script/LuaMethods.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlManager.h"

#include <algorithm>

extern "C" {
#include <lua.h>
}

namespace VARO {

namespace {

constexpr const char* kScrollHook = "InjectScrollbarInPopup";
constexpr u32 kMatrixStyle = Control::StyleVisible | Control::StyleEnabled;
// Room for the frame round the previews, and for the script's scroll bar on the right.
constexpr float kFrameWidth = 14.0f + 16.0f;
constexpr float kFrameHeight = 14.0f;

// A missing element or part gives design 0, so callers can build a lookup key without testing for
// null first.
u32 DesignOf(PrimitiveElement* element)
{
    Part* part = element ? element->GetPart() : nullptr;
    return part ? part->GetDesignID() : 0;
}

} // namespace

// The column count is raised to at least 1 because SizeFor divides by it.
DecorationControl::DecorationControl(ControlManager* owner, BrickConnectSceneManager* scenes, u32 columns)
    : StretchableControl(owner), maxColumns(std::max(columns, 1u)), sceneManager(scenes)
{
}

DecorationControl::~DecorationControl()
{
    // The control goes first, then its script object, then the script manager, so the script state
    // still exists while the object is let go.
    scrollContainer = nullptr;
    scrollContainerObject = LuaPlus::LuaObject();
    scrollContainerScripts = nullptr;
    matrix = nullptr;
}

void DecorationControl::FinalRelease()
{
    ControlManagerObserver::Disconnect();
    // Disconnecting shortens the subject list, so taking the last entry again and again ends with
    // an empty list and avoids iterating over a container that is changing.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    StretchableControl::FinalRelease();
}

bool DecorationControl::CreateSkin(Control* parentControl, Control* afterSibling)
{
    const RefPointer<Texture> skin = LoadSkinPicture(ControlKitServices::SkinPicture, GetManager());
    if (!skin || !StretchableControl::Create(skin.Get(), kPalettePreviewFramePieces))
        return false;
    if (!Control::Create(parentControl, afterSibling, kPaletteHiddenStyle, Rect(), 0, false))
        return false;
    // The frame has to exist by now, because Rebuild creates the grid as its child. The manager is
    // connected after that, so a failed creation leaves no mouse notifications coming in.
    Rebuild();
    ControlManagerObserver::Connect(GetManager());
    SetTransparent(true);
    return true;
}

// Replaces the grid instead of emptying it, which also drops the scroll container wrapped round
// the old one. Callers may run it whether or not a grid exists yet.
void DecorationControl::Rebuild()
{
    if (matrix)
    {
        // The old previews must stop reporting here before the grid is dropped; one kept alive
        // until the update ends could otherwise still call back.
        for (auto it = matrix->GetControlsBegin(); it != matrix->GetControlsEnd(); ++it)
            ControlObserver::Disconnect(it->Get());
        // A preview of it may still be handling the click that empties the chooser.
        ReleaseAfterUpdate(matrix.Get());
        matrix->SetParent(nullptr, nullptr);
        matrix = nullptr;
    }
    DropScrollContainer();
    matrix = Make<MatrixLayoutControl>(GetManager());
    matrix->Create(this, nullptr, kMatrixStyle, Rect(), 0, true);
    matrix->SetMatrixSize(cellSize);
    InjectScrollContainer();
}

void DecorationControl::DropScrollContainer()
{
    if (scrollContainer)
        scrollContainer->SetParent(nullptr, nullptr);
    scrollContainer = nullptr;
    scrollContainerObject = LuaPlus::LuaObject();
    scrollContainerScripts = nullptr;
}

// Asks the script to put a scroll container round the grid. Without a script state, a successful
// hook or a control in its result, the grid simply stays a direct child without a scroll bar.
void DecorationControl::InjectScrollContainer()
{
    const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get();
    LuaPlus::LuaState* luaState = scripts ? scripts->GetLuaState() : nullptr;
    if (!luaState)
        return;
    LuaPlus::LuaObject editMode = luaState->GetGlobal("editMode");
    // The chooser outlives its grids, so its script object is reused when there is one; the grid
    // is new after each Rebuild and gets a new object.
    LuaPlus::LuaObject self = LuaControl::GetLuaObjectForControl(luaState, this);
    if (self.IsNil())
        self = LuaControl::CreateLuaObjectForControl(luaState, this);
    const LuaPlus::LuaObject grid = LuaControl::CreateLuaObjectForControl(luaState, matrix.Get());
    lua_State* raw = luaState->GetCState();
    // The hook's result is read from the top of the Lua stack. The saved height lets the stack be
    // restored once containerObject refers to that value.
    const int top = lua_gettop(raw);
    if (!LuaCallBooleanFunction(editMode, kScrollHook, false, 1, self, grid))
        return;
    const LuaPlus::LuaObject containerObject(luaState, -1);
    lua_settop(raw, top);
    Control* container = LuaControl::ControlOfValue(containerObject);
    if (!container)
        return;
    scrollContainerScripts = scripts;
    scrollContainerObject = containerObject;
    scrollContainer = container;
    scrollContainer->SetMarginAnchors(-4.0f, 10.0f, -4.0f, 10.0f, this);
    // The parent is asked for only now, since the hook may have moved the grid from the chooser
    // into the script's own content area.
    matrix->SetAxisMarginAnchors(0, 0.0f, 0.0f, matrix->GetParent());
}

u32 DecorationControl::PartIndexOf(PrimitiveElement* element)
{
    Part* part = element ? element->GetPart() : nullptr;
    Brick* brick = part ? part->GetBrick() : nullptr;
    if (!brick)
        return 0;
    for (u32 i = 0; i < brick->GetNumberOfParts(); ++i)
    {
        if (brick->GetPart(i) == part)
            return i;
    }
    // One past the last valid index, so a caller's range check rejects it: a part not found in a
    // brick of 3 parts gives 3.
    return brick->GetNumberOfParts();
}

// Only a KIVBrick can be recorded; for any other brick, or none, a null pointer is handed on and
// ShowDecorations tests the result.
RefPointer<PrimitiveElementBrick> DecorationControl::RecordOf(PrimitiveElement* element) const
{
    Part* part = element ? element->GetPart() : nullptr;
    return RecordSceneBrick(part ? dynamic_cast<KIVBrick*>(part->GetBrick()) : nullptr);
}

// The return value tells whether a preview really entered the grid, so the caller counts only what
// the user will see.
bool DecorationControl::AddPreview(PrimitiveElementBrick* record, float pitch, float yaw)
{
    const RefPointer<BricksControl> preview = KIVBrickControls::CreateBricksControlForPrimitives(
        record, pitch, yaw, GetManager(), sceneManager, this, matrix.Get());
    if (!preview)
        return false;
    matrix->AddControl(preview.Get());
    return true;
}

// Rounds the rows up and caps them at kMaxRows; further rows have to be scrolled to. With 4
// columns, 10 previews need (10 + 3) / 4 = 3 rows, giving 4 * 64 + 30 = 286 by 3 * 64 + 14 = 206.
// With 30 previews the 8 rows are cut to 6 and the height is 398.
Vector2 DecorationControl::SizeFor(u32 count) const
{
    const u32 columns = std::min(count, maxColumns);
    const u32 rows = std::min((count + maxColumns - 1) / maxColumns, kMaxRows);
    return Vector2(static_cast<float>(columns) * cellSize.x + kFrameWidth,
                   static_cast<float>(rows) * cellSize.y + kFrameHeight);
}

bool DecorationControl::ShowDecorations(PrimitiveElement* element, u32 surface)
{
    // Emptying comes before the checks, so an early false leaves no previews of the element shown
    // before.
    Rebuild();
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    const RefPointer<PrimitiveElementBrick> plain = RecordOf(element);
    const u32 partIndex = PartIndexOf(element);
    // The index found in the scene brick is used on the record below, so it has to be valid there
    // too.
    if (!database || !plain || partIndex >= plain->GetNumberOfParts())
        return false;
    float pitch = 0.0f;
    float yaw = 0.0f;
    if (BrickConnectSceneControl* view = sceneManager->GetSceneControl())
    {
        // The vector from target to camera gives the previews the angle at which the user sees the
        // scene; without a scene control both angles stay 0.
        const Vector3 direction = view->GetCameraPosition() - view->GetCameraTarget();
        pitch = direction.GetPitch();
        yaw = direction.GetYaw();
    }
    // The picked part takes the decoration, also when the brick has more parts of its design.
    u32 count = 0;
    const BrickDatabase::DecorationMapping& mapping = database->GetDecorationMapping();
    const auto range = mapping.EqualRange(MakePair(DesignOf(element), surface));
    for (auto it = range.first; it != range.second; ++it)
    {
        // Each preview gets its own copy, otherwise setting one decoration would show up in the
        // other previews.
        const RefPointer<PrimitiveElementBrick> record = Make<PrimitiveElementBrick>(*plain);
        record->SetPartDecoration(partIndex, surface, it->second);
        count += AddPreview(record.Get(), pitch, yaw) ? 1 : 0;
    }
    // The picked brick may already be decorated, so its unchanged record can't serve as the plain
    // choice; the surface is cleared on a copy.
    const RefPointer<PrimitiveElementBrick> bare = Make<PrimitiveElementBrick>(*plain);
    bare->ClearPartDecoration(partIndex, surface);
    count += AddPreview(bare.Get(), pitch, yaw) ? 1 : 0;
    // The bare preview counts as well: two mapped decorations give 3, while a surface with none
    // gives at most 1, which is no choice.
    if (count < 2)
        return false;
    SetSize(SizeFor(count));
    SetVisible(true);
    MoveAfterSibling(nullptr);
    return true;
}

// Consults the mapping only, so it builds no previews and leaves the chooser as it is.
bool DecorationControl::HasDecorations(PrimitiveElement* element, u32 surface)
{
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    return element && database &&
           database->GetDecorationMapping().Count(MakePair(DesignOf(element), surface)) > 0;
}

void DecorationControl::OnItemMouseMoved(Control* sender)
{
    auto* dragged = dynamic_cast<BricksControl*>(sender);
    if (!dragged || !(sender->GetPressedButtons() & kPaletteTurningButtonMask) || !matrix)
        return;
    // The dragged preview has its new angles already; copying them to the whole grid keeps all
    // previews turned alike.
    const Vector2 angles = dragged->GetViewAngles();
    for (auto it = matrix->GetControlsBegin(); it != matrix->GetControlsEnd(); ++it)
        if (auto* preview = dynamic_cast<BricksControl*>(it->Get()))
            preview->SetViewAngles(angles);
}

void DecorationControl::OnItemClicked(Control* sender, const Vector2& /*position*/, int button)
{
    auto* preview = dynamic_cast<BricksControl*>(sender);
    if (button != Control::PrimaryButton || !preview)
        return;
    // The subclass's action and the rebuild may drop references to the chooser, so it is held
    // until this method returns. The choice is handled first, while the preview is still in the
    // grid, and the sender's release is put off because its click is still being processed.
    const RefPointer<DecorationControl> keepAlive(this);
    OnDecorationChosen(preview);
    ReleaseAfterUpdate(sender);
    RebuildAndHide();
}

void DecorationControl::RebuildAndHide()
{
    Rebuild();
    SetVisible(false);
}

void DecorationControl::OnManagerMouseMovedInWindow(const Vector2& rootPosition)
{
    // A drag that began inside may run past the edge while turning a preview, so a button held
    // from inside keeps the chooser open.
    if (!PopUpPointer::IsInside(*this, rootPosition) && !PopUpPointer::IsHeldFromInside(*this))
        RebuildAndHide();
}

void DecorationControl::OnManagerMouseOverChangedInWindow()
{
    // This notification carries no position, so the manager is asked for the current one.
    if (!PopUpPointer::IsInside(*this, GetManager()->GetMousePosition()))
        RebuildAndHide();
}

void DecorationControl::Close()
{
    if (IsVisible())
        RebuildAndHide();
}

void DecorationControl::OnMouseMoved(Control* sender, const Vector2& /*point*/)
{
    OnItemMouseMoved(sender);
}

void DecorationControl::OnMouseClicked(Control* sender, const Vector2& point, int button)
{
    OnItemClicked(sender, point, button);
}

// The manager stays connected while the chooser is hidden; without the visibility test each mouse
// move would rebuild the grid.
void DecorationControl::OnManagerMouseMoved(const Vector2& rootPosition)
{
    if (IsVisible())
        OnManagerMouseMovedInWindow(rootPosition);
}

void DecorationControl::OnManagerMouseOverChanged(Control* /*oldControl*/, Control* /*newControl*/)
{
    if (IsVisible())
        OnManagerMouseOverChangedInWindow();
}

// Both arguments are ignored, so the chooser closes when a modal state begins and equally when one
// ends.
void DecorationControl::OnManagerModalControl(bool /*modal*/, Control* /*control*/)
{
    Close();
}

} // namespace VARO
