/*
 * Keeps a tool's cursor and its redraw request in step with the view it is attached to. The wish
 * for redraws and the request really held are two separate flags: the wish outlasts focus changes
 * and detaching, while the request is taken on attach or focus gain and returned on focus loss or
 * detach. All calls to the view's RequestRedraw go through one pair of methods, which keeps them
 * balanced.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "UI/ControlManager.h"

namespace VARO {

BrickConnectSceneControlTool::BrickConnectSceneControlTool(bool flag) : cursorFlag(flag) {}

BrickConnectSceneControlTool::~BrickConnectSceneControlTool() = default;

void BrickConnectSceneControlTool::FinalRelease()
{
    // Controls first, silently; then the view, which hears the detach.
    ControlObserver::FinalRelease();
    BrickConnectSceneControlObserver::FinalRelease();
}

void BrickConnectSceneControlTool::SetCursor(u32 shape)
{
    cursor = shape;
    if (attachedView)
        attachedView->SetCursor(shape, cursorFlag);
}

void BrickConnectSceneControlTool::SetTemporaryCursor(u32 shape)
{
    if (attachedView)
        attachedView->SetCursor(shape, cursorFlag);
}

void BrickConnectSceneControlTool::SetRedrawRequest(bool on)
{
    if (on == wantsRedrawRequest)
        return;
    wantsRedrawRequest = on;
    BrickConnectSceneControl* view = GetSubject();
    if (!view)
        return;
    // One request at most, and only while the view has the focus: given back whatever the
    // focus, so that the view's count never drifts.
    if (on && ViewHasFocus(view))
        TakeRedrawRequest(view);
    else if (!on)
        GiveBackRedrawRequest(view);
}

void BrickConnectSceneControlTool::OnConnect(BrickConnectSceneControl* view)
{
    if (attachedView.Get() != view)
        attachedView = view;
    // Connecting to the view as a control is what brings the focus events. A view that already has
    // the focus will send no gain event, so the request is taken right here.
    ControlObserver::Connect(view);
    if (wantsRedrawRequest && ViewHasFocus(view))
        TakeRedrawRequest(view);
    view->SetCursor(cursor, cursorFlag);
}

void BrickConnectSceneControlTool::OnDisconnect(BrickConnectSceneControl* view)
{
    // The wish is kept, so the next OnConnect can take the request again.
    GiveBackRedrawRequest(view);
    ControlObserver::Disconnect(view);
}

BrickConnectSceneControlTool* BrickConnectSceneControlTool::GetRestoreTool()
{
    return this;
}

void BrickConnectSceneControlTool::ApplyToParts(const BasicArray<RefPointer<Part>>& /*parts*/) {}

void BrickConnectSceneControlTool::OnKeyboardFocusGained(Control* control, bool, Control*, u32)
{
    // Focus events of other controls are ignored, as are those that arrive while no view is
    // attached.
    BrickConnectSceneControl* view = GetSubject();
    if (view && control == static_cast<Control*>(view) && wantsRedrawRequest)
        TakeRedrawRequest(view);
}

void BrickConnectSceneControlTool::OnKeyboardFocusLost(Control* control, Control*)
{
    BrickConnectSceneControl* view = GetSubject();
    if (view && control == static_cast<Control*>(view))
        GiveBackRedrawRequest(view);
}

// Without a view or a control manager nothing is being drawn, so the answer is false.
bool BrickConnectSceneControlTool::IsViewDrawing() const
{
    return attachedView && attachedView->GetManager() && attachedView->GetManager()->IsDrawing();
}

void BrickConnectSceneControlTool::InvalidateView()
{
    if (attachedView && !IsViewDrawing())
        attachedView->Invalidate(false);
}

bool BrickConnectSceneControlTool::ViewHasFocus(BrickConnectSceneControl* view) const
{
    return view->GetManager() && view->HasKeyboardFocus();
}

void BrickConnectSceneControlTool::TakeRedrawRequest(BrickConnectSceneControl* view)
{
    if (redrawRequestHeld)
        return;
    // The flag is set before the call, so a nested call from inside RequestRedraw cannot take a
    // second request.
    redrawRequestHeld = true;
    view->RequestRedraw(true);
}

void BrickConnectSceneControlTool::GiveBackRedrawRequest(BrickConnectSceneControl* view)
{
    // Returning early makes this harmless to call twice, for instance when the focus is lost and
    // the tool is then detached.
    if (!redrawRequestHeld)
        return;
    redrawRequestHeld = false;
    view->RequestRedraw(false);
}

} // namespace VARO
