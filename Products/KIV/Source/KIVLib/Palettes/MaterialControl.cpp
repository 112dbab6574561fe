/*
 * Runs a pop-up panel that shows a set of bricks as a grid of tiles, with an extra button on
 * request. SetBricks throws the old grid away, adds a tile for each brick the filter accepts,
 * sizes the panel and shows it. A primary click on an item, the pointer leaving or a modal change
 * empties and hides it again. The panel observes its items, the control manager, the preferences
 * and the scene view; the last two, together with the filter, decide whether the tiles carry
 * counts of bricks left.
 */
#include "KIVLib/Palettes/MaterialControl.h"

#include "Base/MainUpdater.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Palettes/KIVBrickControls.h"
#include "KIVLib/Palettes/BrickCountBadge.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/PaletteItems.h"
#include "KIVLib/Core/CompositeBrickFilter.h"
#include "KIVLib/Palettes/PalettePreviewLook.h"
#include "KIVLib/Palettes/PalettePreferences.h"
#include "KIVLib/Palettes/PaletteSkin.h"
#include "KIVLib/Palettes/PopUpPointer.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr const char* kExtraPicture = "Graphics/EditScreen/EditMode_Final.png";
constexpr const char* kMaterialControlExtendedTooltipKey = "ShowExtendedBrickToolTip";
constexpr const char* kMaterialControlBrickCountsKey = "SHOWBRICKCOUNTS";
constexpr u32 kPanelStyle = Control::StyleEnabled | Control::StyleActive;
const Vector2 kMatrixPosition(2.0f, 3.0f);
const Rect kExtraRegion(Vector2(193.0f, 386.0f), 48.0f, 48.0f);

} // namespace

// The filter starts as an empty composite rather than null. A column count of zero is accepted
// here but refused by CreateSkin and SetBricks, which would otherwise divide by it.
MaterialControl::MaterialControl(ControlManager* owner, BrickConnectSceneManager* scenes, u32 spare,
                                 u32 columnCount)
    : StretchableControl(owner), spareCount(spare), columns(columnCount),
      brickFilter(new CompositeBrickFilter()), sceneManager(scenes)
{
}

MaterialControl::~MaterialControl()
{
    brickFilter = nullptr;
    extraItem = nullptr;
    matrix = nullptr;
}

void MaterialControl::FinalRelease()
{
    // All four kinds of observer are disconnected before the base class releases the control, so
    // that no notification reaches a panel that is being taken apart.
    BrickConnectSceneControlObserver::Disconnect();
    PreferencesObserver::Disconnect();
    ControlManagerObserver::Disconnect();
    // Disconnecting shortens the list, so the last subject is fetched anew each time instead of
    // walking a list that changes underneath.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    StretchableControl::FinalRelease();
}

bool MaterialControl::CreateSkin(Control* parentControl, Control* afterSibling)
{
    // A panel without columns could not place a single item.
    if (columns == 0)
        return false;
    const RefPointer<Texture> skin = LoadSkinPicture(ControlKitServices::SkinPicture, GetManager());
    if (!skin || !StretchableControl::Create(skin.Get(), kPalettePreviewFramePieces))
        return false;
    if (!Control::Create(parentControl, afterSibling, kPanelStyle, Rect(), 0, false))
        return false;
    // The first, empty grid is made before the observers are connected, so their callbacks find
    // one. Every failure return lies above this point and leaves nothing connected.
    Rebuild();
    ControlManagerObserver::Connect(GetManager());
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    if (BrickConnectSceneControl* view = sceneManager ? sceneManager->GetSceneControl() : nullptr)
        BrickConnectSceneControlObserver::Connect(view);
    SetTransparent(true);
    Invalidate(false);
    return true;
}

void MaterialControl::SetBrickFilter(BrickFilter* filter)
{
    // Tiles already shown stay as they are until the next SetBricks. A null filter lets every
    // brick through there but switches counting off.
    brickFilter = filter;
}

void MaterialControl::Rebuild()
{
    if (matrix)
    {
        // An item of it may still be handling the click that empties the panel.
        ReleaseAfterUpdate(matrix.Get());
        // Done while the old grid is still at hand, because the member is about to be replaced and
        // its items could not be reached through it afterwards.
        for (auto it = matrix->GetControlsBegin(); it != matrix->GetControlsEnd(); ++it)
            ControlObserver::Disconnect(it->Get());
        matrix->SetParent(nullptr, nullptr);
    }
    matrix = Make<MatrixLayoutControl>(GetManager());
    matrix->Create(this, nullptr, Control::StyleShown, Rect(kMatrixPosition, 0.0f, 0.0f), 0, true);
    matrix->SetMatrixSize(itemSize);
}

bool MaterialControl::SetBricks(const BasicArray<RefPointer<BrickPalette::Brick>>& bricks,
                                const Vector2* rotation, bool withExtraItem)
{
    if (columns == 0)
        return false;
    Rebuild();
    u32 count = 0;
    for (const RefPointer<BrickPalette::Brick>& brick : bricks)
    {
        if (!brick || (brickFilter && !brickFilter->Accepts(brick.Get())))
            continue;
        // The item only reads the brick.
        const RefPointer<BricksControl> item = KIVBrickControls::CreateBricksControl(
            brick.Get(), GetManager(), sceneManager, this, matrix.Get(), showExtendedTooltip);
        // A tile that could not be made is left out of the count too, so the size worked out below
        // has no room for it.
        if (!item)
            continue;
        if (rotation)
            item->SetViewAngles(*rotation);
        // The parent link does not hold the tile; joining the grid's list is what keeps it when
        // the local reference ends.
        matrix->AddControl(item.Get());
        ++count;
    }
    if (withExtraItem)
    {
        if (!extraItem && !CreateExtraItem())
            return false;
        extraItem->SetParent(matrix.Get(), nullptr);
        matrix->AddControl(extraItem.Get());
        ++count;
    }
    // With nothing to show the size and visibility are left alone, and false tells the caller so.
    // The earlier tiles are gone by now.
    if (count == 0)
        return false;
    // Rounds up to whole rows: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. The width uses the
    // smaller of the two numbers, so 2 items in 3 columns make a panel only 2 cells wide.
    const u32 rows = (count + columns - 1) / columns;
    SetSize(Vector2(static_cast<float>(std::min(columns, count)) * itemSize.x + kExtraWidth,
                    static_cast<float>(rows) * itemSize.y + kExtraHeight));
    matrix->SetSize(GetSize());
    SetVisible(true);
    MoveAfterSibling(nullptr);
    if (CountingApplies())
        UpdateBrickCounts();
    else
        HideBrickCounts();
    return true;
}

bool MaterialControl::CreateExtraItem()
{
    const RefPointer<Texture> picture = LoadSkinPicture(kExtraPicture, GetManager());
    if (!picture)
        return false;
    extraItem = Make<ButtonControl>(GetManager());
    if (!extraItem->Create(nullptr, nullptr, Control::StyleShown, Rect(), 0, true))
    {
        // Reset so that a later SetBricks tries again instead of taking the failed button for a
        // finished one.
        extraItem = nullptr;
        return false;
    }
    extraItem->SetSize(itemSize);
    for (u32 look = 0; look < ButtonControl::StateCount; ++look)
    {
        // Starts from the existing description and replaces only the picture fields, so the other
        // settings of each state survive while all states show the same image.
        ButtonControl::StateDescription description = *extraItem->GetStateDescription(static_cast<int>(look));
        description.texture = picture;
        description.imageRect = kExtraRegion;
        description.transparent = false;
        extraItem->SetStateDescription(static_cast<int>(look), description);
    }
    ControlObserver::Connect(extraItem.Get());
    return true;
}

void MaterialControl::OnItemMouseMoved(Control* sender)
{
    auto* dragged = dynamic_cast<BricksControl*>(sender);
    if (!dragged || !(sender->GetPressedButtons() & kPaletteTurningButtonMask) || !matrix)
        return;
    // Turning one tile turns them all: its angles are copied to every brick tile in the grid. The
    // cast passes over the extra button, which has no angles.
    const Vector2 angles = dragged->GetViewAngles();
    for (auto it = matrix->GetControlsBegin(); it != matrix->GetControlsEnd(); ++it)
        if (auto* item = dynamic_cast<BricksControl*>(it->Get()))
            item->SetViewAngles(angles);
}

void MaterialControl::OnItemClicked(Control* sender, const Vector2& /*position*/, int button)
{
    if (button != Control::PrimaryButton)
        return;
    // The choice handlers may lead to the panel being let go, and it is still used below.
    const RefPointer<MaterialControl> keepAlive(this);
    if (sender == extraItem.Get())
        OnExtraItemChosen();
    else if (auto* item = dynamic_cast<BricksControl*>(sender))
        OnItemChosen(item);
    else
        return;
    // The item is still inside its own click notification while the grid that holds it is emptied,
    // so its release is put off.
    ReleaseAfterUpdate(sender);
    RebuildAndHide();
}

void MaterialControl::RebuildAndHide()
{
    Rebuild();
    SetVisible(false);
}

void MaterialControl::OnManagerMouseMovedInWindow(const Vector2& rootPosition)
{
    // A press that began inside keeps the panel open when the pointer strays out, as happens while
    // a tile is being turned.
    if (!PopUpPointer::IsInside(*this, rootPosition) && !PopUpPointer::IsHeldFromInside(*this))
        RebuildAndHide();
}

void MaterialControl::OnManagerMouseOverChangedInWindow()
{
    // This notification brings no position, so the manager is asked for the current one.
    if (!PopUpPointer::IsInside(*this, GetManager()->GetMousePosition()))
        RebuildAndHide();
}

void MaterialControl::Close()
{
    RebuildAndHide();
}

void MaterialControl::ReadPreferences()
{
    Preferences* preferences = PreferencesObserver::GetSubject();
    ReadBoolPreference(preferences, kMaterialControlExtendedTooltipKey, showExtendedTooltip);
    ReadBoolPreference(preferences, kMaterialControlBrickCountsKey, showBrickCounts);
}

void MaterialControl::OnPreferenceChanged(const String& key)
{
    // The tooltip choice is used when a tile is made and so shows from the next SetBricks on,
    // whereas the count switch below acts on the present tiles.
    if (IsPreferenceKey(key, kMaterialControlExtendedTooltipKey))
    {
        ReadBoolPreference(PreferencesObserver::GetSubject(), kMaterialControlExtendedTooltipKey,
                           showExtendedTooltip);
        return;
    }
    if (!IsPreferenceKey(key, kMaterialControlBrickCountsKey))
        return;
    ReadBoolPreference(PreferencesObserver::GetSubject(), kMaterialControlBrickCountsKey, showBrickCounts);
    FollowCountingSwitch();
}

void MaterialControl::FollowCountingSwitch()
{
    if (CountingApplies())
        UpdateBrickCounts();
    else
        HideBrickCounts();
}

bool MaterialControl::CountingApplies() const
{
    const BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    // True only with both a view and a filter, which is why UpdateBrickCounts can use the two
    // without further tests.
    return view && view->IsCountingUsedBricks() && showBrickCounts && brickFilter &&
           brickFilter->IsCountable();
}

void MaterialControl::UpdateBrickCounts()
{
    if (!CountingApplies() || !matrix)
        return;
    const BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    for (auto it = matrix->GetControlsBegin(); it != matrix->GetControlsEnd(); ++it)
    {
        auto* item = dynamic_cast<BricksControl*>(it->Get());
        const BrickPalette::Brick* brick = item ? FirstPaletteBrick(*item) : nullptr;
        if (!brick || !brickFilter->Accepts(brick))
            continue;
        // Both numbers are made signed before subtracting, so using 5 of 2 bricks gives -3 and not
        // a huge unsigned value.
        const s32 left = static_cast<s32>(brickFilter->GetQuantity(brick)) -
                         static_cast<s32>(view->GetUsedBrickCount(const_cast<BrickPalette::Brick*>(brick)));
        BrickCountBadge::Show(item, left);
    }
}

void MaterialControl::HideBrickCounts()
{
    if (!matrix)
        return;
    for (auto it = matrix->GetControlsBegin(); it != matrix->GetControlsEnd(); ++it)
        BrickCountBadge::Hide(it->Get());
}

void MaterialControl::OnMouseMoved(Control* sender, const Vector2& /*point*/)
{
    OnItemMouseMoved(sender);
}

void MaterialControl::OnMouseClicked(Control* sender, const Vector2& point, int button)
{
    OnItemClicked(sender, point, button);
}

void MaterialControl::OnManagerMouseMoved(const Vector2& rootPosition)
{
    // The manager reports mouse moves while the panel is hidden too; without the test each one
    // outside it would rebuild the grid.
    if (IsVisible())
        OnManagerMouseMovedInWindow(rootPosition);
}

void MaterialControl::OnManagerMouseOverChanged(Control* /*oldControl*/, Control* /*newControl*/)
{
    if (IsVisible())
        OnManagerMouseOverChangedInWindow();
}

void MaterialControl::OnManagerModalControl(bool /*modal*/, Control* /*control*/)
{
    // Closes on the start and on the end of a modal control alike, as the flag is not looked at.
    if (IsVisible())
        Close();
}

void MaterialControl::OnConnect(Preferences* /*preferences*/)
{
    ReadPreferences();
}

void MaterialControl::OnUsedBricksChanged()
{
    // Needs no test of its own, since the update returns at once when counting does not apply.
    UpdateBrickCounts();
}

} // namespace VARO
