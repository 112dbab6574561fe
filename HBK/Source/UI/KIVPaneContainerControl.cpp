/*
 * Places a grip and a tab beside a pane and turns drags of the grip into new pane sizes. Create
 * builds both children and, when tracking is on, starts observing the pane; showing and hiding the
 * pane then connects and disconnects the grip through TrackGrip. Observer callbacks pass to the
 * OnControl methods, which compare the sender with the grip or the pane, since both report to the
 * same observer.
 */
#include "UI/KIVPaneContainerControl.h"

#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

constexpr u32 MouseInputFlagKIVPaneContainerControl = 1;
const Vector2 GripSize(5, 9);
const Rect LeftGripImage(299, 190, 312, 192);
const Rect RightGripImage(319, 190, 332, 192);

} // namespace

KIVPaneContainerControl::KIVPaneContainerControl(ControlManager* owner, Control* servedPane, bool trackPane)
    : Control(owner), pane(servedPane), trackingPane(trackPane)
{
}

KIVPaneContainerControl::~KIVPaneContainerControl() = default;

void KIVPaneContainerControl::FinalRelease()
{
    // Each pass relies on Disconnect removing the last subject from the list; the loop ends when
    // neither grip nor pane is observed any more.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    Control::FinalRelease();
}

bool KIVPaneContainerControl::Create(Control* newParent, bool rightSide, Command* command)
{
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    RefPointer<Texture> skin =
        services ? services->LoadTexture(String(ControlKitServices::SkinPicture),
                                         renderManager ? renderManager->GetRender() : nullptr)
                 : nullptr;
    if (!skin || !Control::Create(newParent, nullptr, Control::StyleShown, Rect(), 0, true))
        return false;

    const int alignment = rightSide ? 3 : 1;
    grip = Make<RenderControl>(GetManager());
    if (!grip->OnCreate() || !grip->Create(this, nullptr, Control::StyleShown, Rect(GripSize),
                                           MouseInputFlagKIVPaneContainerControl, true))
        return false;
    grip->SetAnchor(0, alignment, alignment, 0.0f, nullptr);
    // The grip is tied to both ends of the vertical axis with no margin, so it follows the
    // container's height.
    grip->SetAxisMarginAnchors(1, 0.0f, 0.0f, nullptr);
    const Rect& gripImage = rightSide ? RightGripImage : LeftGripImage;
    grip->SetImage(skin.Get(), &gripImage);

    RefPointer<ControlAugmentation> found;
    SlidingHideAugmentation* slide = nullptr;
    // The tab listens to the pane's slide, so the augmentation must be attached to the pane before
    // Create is called.
    if (pane && pane->GetAugmentation(String(SlidingHideAugmentation::DefaultName), found))
        slide = dynamic_cast<SlidingHideAugmentation*>(found.Get());
    if (!slide)
        return false;
    tab = Make<KIVPaneToggleControl>(GetManager(), command, slide);
    if (!tab->Create(this, nullptr, Control::StyleShown, rightSide))
        return false;
    tab->SetAnchor(0, alignment, alignment, 0.0f, nullptr);
    tab->SetAnchor(1, 1, 1, -8.0f, nullptr);
    // Done after both children are in place, because the container was created with an empty
    // rectangle.
    FitToChildren(true, true, true, true);

    if (trackingPane)
    {
        // A pane that is already visible sends no shown event, so tracking is started by hand
        // here. Without trackingPane, Create connects neither the pane nor the grip.
        if (pane->IsVisible())
            TrackGrip(true);
        ControlObserver::Connect(pane);
    }
    return true;
}

void KIVPaneContainerControl::TrackGrip(bool resizing)
{
    if (resizing)
        ControlObserver::Connect(grip.Get());
    else
        ControlObserver::Disconnect(grip.Get());
    grip->SetCursorShape(resizing ? ResizeCursor : PointerCursor, true);
}

void KIVPaneContainerControl::OnMousePressed(Control* sender, const Vector2& point, int)
{
    // The button number is dropped, so a press of any button on the grip can start a drag.
    OnControlMousePressed(sender, point);
}

void KIVPaneContainerControl::OnMouseReleased(Control* sender, const Vector2& point, int)
{
    OnControlMouseReleased(sender, point);
}

void KIVPaneContainerControl::OnMouseMoved(Control* sender, const Vector2& point)
{
    OnControlMouseMoved(sender, point);
}

void KIVPaneContainerControl::OnShown(Control* sender)
{
    OnControlShown(sender);
}

void KIVPaneContainerControl::OnHidden(Control* sender)
{
    OnControlHidden(sender);
}

void KIVPaneContainerControl::OnControlMousePressed(Control* sender, const Vector2& point)
{
    if (!sender || sender != grip.Get())
        return;
    // Remembers where inside the grip the press fell, so that the pane's edge does not jump to the
    // pointer on the first move.
    dragOffset = ConvertPointTo(grip.Get(), point);
    dragging = true;
}

void KIVPaneContainerControl::OnControlMouseReleased(Control* sender, const Vector2&)
{
    if (sender && sender == grip.Get())
        dragging = false;
}

void KIVPaneContainerControl::OnControlMouseMoved(Control* sender, const Vector2& point)
{
    if (!sender || sender != grip.Get() || !dragging || !pane)
        return;
    const Vector2 inPane = ConvertPointTo(pane, point);
    // The pointer's place in the pane, less the grab offset, becomes the size: (205, 304) with an
    // offset of (2, 4) gives 203 x 300. No limits are applied here, and both width and height
    // change.
    pane->SetSize(Vector2(inPane.x - dragOffset.x, inPane.y - dragOffset.y));
}

void KIVPaneContainerControl::OnControlShown(Control* sender)
{
    // The pane's visibility decides whether the grip is observed and which cursor it shows.
    if (sender && sender == pane && trackingPane)
        TrackGrip(true);
}

void KIVPaneContainerControl::OnControlHidden(Control* sender)
{
    if (sender && sender == pane && trackingPane)
        TrackGrip(false);
}

} // namespace VARO
