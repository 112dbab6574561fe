/*
 * Gives the building view a button that brings its hidden bricks back. The control keeps no count
 * of its own: creation and the view's hidden-state notifications both lead to UpdateVisibility,
 * which asks the view for the current list. A click takes that same list, records it as an undo
 * step and passes it to the view for unhiding. CreateOnView must follow construction, which merely
 * connects the observer.
 */
#include "KIVLib/Tools/HideToolControl.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Tools/UndoHideTool.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/LocalizedString.h"
#include "UI/RenderControlManager.h"
#include "UI/StandardTextTooltipAugmentation.h"

namespace VARO {

namespace {

// Enabled and active, shown only once something is hidden.
constexpr u32 HiddenButtonStyle = Control::StyleEnabled | Control::StyleActive;
// The button's top right corner on the view's, both as alignment codes (far x, near y).
constexpr u32 TopRightCodes = 0x13;
constexpr float AnchorOffsetX = 20.0f;
constexpr float AnchorOffsetY = -10.0f;
// Where the up, over and down pictures lie on the sheet.
constexpr float StateImageLeft = 2.0f;
constexpr int StateImageCount = 3;
constexpr float StateImageTops[StateImageCount] = {2.0f, 51.0f, 99.0f};

} // namespace

HideToolControl::HideToolControl(BrickConnectSceneControl* sceneControl)
    : ButtonControl(sceneControl ? sceneControl->GetManager() : nullptr), view(sceneControl)
{
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
}

HideToolControl::~HideToolControl() = default;

void HideToolControl::FinalRelease()
{
    // The view's notifications end before the button's own teardown, so that no hidden change
    // reaches a half-released control.
    BrickConnectSceneControlObserver::Disconnect();
    ButtonControl::FinalRelease();
}

bool HideToolControl::CreateOnView()
{
    if (!view || !Create(view, nullptr, HiddenButtonStyle, Rect(), 0, true))
        return false;
    SetPositionAnchors(TopRightCodes, TopRightCodes, AnchorOffsetX, AnchorOffsetY, view);
    LoadStateImages();
    if (StandardTextTooltipAugmentation* tooltip = KIVControlMaking::CreateStandardTextTooltip(
            this, LocalizedString(String("HIDE TOOL UNHIDE TOOLTIP")).GetText()))
        tooltip->SetBoundsControl(view);
    // Bricks may have been hidden before the button existed, and no notification will come for
    // those.
    UpdateVisibility();
    return true;
}

void HideToolControl::LoadStateImages()
{
    const RefPointer<Texture> sheet =
        KIVControlMaking::LoadTexture(String(ImageSheet), RenderControlManager::RenderOf(GetManager()));
    if (!sheet)
    {
        // Without pictures the button keeps its place, so that its click still works.
        SetSize(Vector2(ImageWidth, ImageHeight));
        return;
    }
    for (int look = 0; look < StateImageCount; ++look)
    {
        StateDescription description = *GetStateDescription(look);
        description.texture = sheet;
        // For look 1 the picture starts at (2, 51) and is 48 high, so it ends at 99, where the
        // picture of look 2 begins.
        description.imageRect = Rect(Vector2(StateImageLeft, StateImageTops[look]), ImageWidth, ImageHeight);
        SetStateDescription(look, description);
    }
}

void HideToolControl::OnMouseClicked(const Vector2& point, int button)
{
    BasicArray<RefPointer<Brick>> hidden;
    if (view)
        view->GetHiddenBricks(hidden);
    // Nothing hidden, nothing to undo.
    if (!hidden.IsEmpty())
    {
        // The undo step gets the list while the bricks are still hidden; once they are shown, the
        // view could no longer supply it.
        if (UndoManager* history = view->GetUndoManager())
            history->Add(Make<UndoHideTool>(view, hidden, true).Get());
        view->UnhideBricks(hidden);
    }
    ButtonControl::OnMouseClicked(point, button);
}

void HideToolControl::UpdateVisibility()
{
    BasicArray<RefPointer<Brick>> hidden;
    if (view)
        view->GetHiddenBricks(hidden);
    SetVisible(!hidden.IsEmpty());
}

// The flag is ignored, because one change does not tell whether other bricks are still hidden.
void HideToolControl::OnHiddenChanged(bool)
{
    UpdateVisibility();
}

} // namespace VARO
