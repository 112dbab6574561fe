/*
 * Makes the tile that shows one brick in a palette, either from a palette description or from a
 * copy of an existing brick. Both ways load the brick into a new control, hang it under the parent
 * and then go through one shared finishing step, which adds the cursor, the observer, the tooltip
 * and a hidden count label. The finishing step runs only after loading and parenting have
 * succeeded, so an observer is never connected to a tile that is given up.
 */
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Palettes/KIVBrickControls.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Core/PaletteBrickDescription.h"
#include "UI/BrickCountAugmentation.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlObserver.h"
#include "UI/FramedTextControl.h"
#include "UI/RenderControlManager.h"
#include "UI/StandardTextTooltipAugmentation.h"

namespace VARO {

namespace {

constexpr u32 kBrickCursor = 100;
constexpr u32 kCountFont = 0;
constexpr const char* kEditModePicture = "Graphics/EditScreen/EditMode_Final.png";

// Empty without a scene manager, a database or a valid design. The sign is tested before the cast
// because -1 would turn into 4294967295 and be looked up as a design.
String DesignName(BrickConnectSceneManager* sceneManager, s32 designID)
{
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    return database && designID >= 0 ? database->GetDesignName(static_cast<u32>(designID)) : String();
}

// The hidden count label in the control's top-left corner, filled by the palettes.
void AttachBrickCountLabel(Control& control)
{
    ControlManager* manager = control.GetManager();
    const RefPointer<FramedTextControl> label = Make<FramedTextControl>(manager);
    if (!label->OnCreate() || !label->Create(&control, nullptr, Control::StyleShown,
                                             Rect(Vector2(2.0f, 2.0f), 0.0f, 0.0f), 0, true))
        return;
    ControlKitServices* services = ControlKitServices::Get();
    label->SetFont(services ? services->GetFont(kCountFont) : nullptr);
    // Cleared before the picture is set, so that the small badge image does not dictate the
    // label's size.
    label->SetInteractionFlags(label->GetInteractionFlags() & ~RenderControl::InteractionResizeToImage);
    label->SetVisible(false);
    const RefPointer<Texture> picture(
        services ? services->LoadTexture(String(kEditModePicture), RenderControlManager::RenderOf(manager))
                 : nullptr);
    // A missing picture only costs the label its frame; the label is still attached and can show a
    // count.
    if (picture)
    {
        const Rect badge(374.0f, 27.0f, 380.0f, 34.0f);
        const float widths[3] = {2.0f, 3.0f, 2.0f};
        const float heights[3] = {2.0f, 3.0f, 2.0f};
        label->SetImage(picture.Get(), &badge);
        label->SetFrameBorders(widths, heights, true);
        label->SetDrawImageAsFrame(true);
    }
    // A parent does not hold its children, so the label needs more than its place under the tile
    // once the local reference ends. The augmentation is given the label and is itself attached to
    // the tile.
    const RefPointer<BrickCountAugmentation> count = Make<BrickCountAugmentation>(label.Get());
    count->Attach(&control);
}

RefPointer<BricksControl> FinishBricksControl(const RefPointer<BricksControl>& control,
                                              ControlObserver* observer, const String& tooltip)
{
    control->SetCursorShape(kBrickCursor, true);
    if (observer)
        observer->Connect(control.Get());
    Make<StandardTextTooltipAugmentation>(control.Get(), tooltip);
    AttachBrickCountLabel(*control);
    return control;
}

} // namespace

RefPointer<BricksControl> KIVBrickControls::CreateBricksControl(BrickPalette::Brick* brick,
                                                            ControlManager* manager,
                                                            BrickConnectSceneManager* sceneManager,
                                                            ControlObserver* observer, Control* parent,
                                                            bool fullDescription)
{
    if (!brick)
        return nullptr;
    const RefPointer<BricksControl> control = Make<BricksControl>(manager, sceneManager);
    // The parent is set only once the brick has loaded. On either failure the local reference is
    // the only one made here, and the tile goes with it.
    if (!control->AddBrickFromDescription(brick) || !control->SetParent(parent, nullptr))
        return nullptr;
    const String tooltip =
        fullDescription
            ? GetBrickDescription(sceneManager ? sceneManager->GetBrickDatabase() : nullptr, brick)
            : DesignName(sceneManager, brick->GetDesignID());
    return FinishBricksControl(control, observer, tooltip);
}

RefPointer<BricksControl> KIVBrickControls::CreateBricksControlForPrimitives(
    PrimitiveElementBrick* brick, float view1, float view2, ControlManager* manager,
    BrickConnectSceneManager* sceneManager, ControlObserver* observer, Control* parent)
{
    if (!brick)
        return nullptr;
    const RefPointer<BricksControl> control = Make<BricksControl>(manager, sceneManager);
    if (!control->AddBrickCopy(*brick, view1, view2) || !control->SetParent(parent, nullptr))
        return nullptr;
    // The cast gives null both for a brick without a palette brick and for one of another class.
    // The design is then -1, which DesignName turns into an empty tooltip.
    const auto* paletteBrick = dynamic_cast<const BrickPalette::Brick*>(brick->GetPaletteBrick());
    return FinishBricksControl(control, observer,
                               DesignName(sceneManager, paletteBrick ? paletteBrick->GetDesignID() : -1));
}

} // namespace VARO
