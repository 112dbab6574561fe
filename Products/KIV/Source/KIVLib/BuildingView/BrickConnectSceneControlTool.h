#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "UI/ControlObserver.h"

namespace VARO {

class Part;

// The base of the building view's editing tools. The scene manager attaches the current
// tool to the served view (OnConnect) and detaches it again (OnDisconnect). While attached
// the tool hears the view's own notifications and, as a control observer, its mouse,
// keyboard and focus events; it sets the cursor shown over the view and may hold one of
// the view's redraw requests while the view has the keyboard focus.
class BrickConnectSceneControlTool : public BrickConnectSceneControlObserver, public ControlObserver
{
public:
    // The application cursor's shape ids.
    static constexpr u32 DefaultCursor = 1;

    explicit BrickConnectSceneControlTool(bool cursorFlag = false);
    ~BrickConnectSceneControlTool() override;
    BrickConnectSceneControlTool(const BrickConnectSceneControlTool&) = delete;
    BrickConnectSceneControlTool& operator=(const BrickConnectSceneControlTool&) = delete;

    void FinalRelease() override;

    // The scene manager attaches and detaches through the view's observer list.
    using BrickConnectSceneControlObserver::Connect;
    using BrickConnectSceneControlObserver::Disconnect;
    using BrickConnectSceneControlObserver::GetSubject;

    // The last view the tool was attached to, also after it was detached.
    BrickConnectSceneControl* GetSceneControl() const { return attachedView.Get(); }
    bool IsAttached() const { return GetSubject() != nullptr; }

    void SetCursor(u32 shape);
    // Shows a shape without keeping it: the tool's own comes back at the next attach or
    // SetCursor.
    void SetTemporaryCursor(u32 shape);
    u32 GetCursor() const { return cursor; }
    bool GetCursorFlag() const { return cursorFlag; }

    void SetRedrawRequest(bool on);
    bool WantsRedrawRequest() const { return wantsRedrawRequest; }
    bool IsRedrawRequestHeld() const { return redrawRequestHeld; }

    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;

    // The tool that stands for this one when the current tool is remembered.
    virtual BrickConnectSceneControlTool* GetRestoreTool();
    // Applies the tool to parts chosen outside the view (a group of the group tree).
    virtual void ApplyToParts(const BasicArray<RefPointer<Part>>& parts);

    void OnKeyboardFocusGained(Control* control, bool byMouse, Control* previousFocus,
                               u32 modifiers) override;
    void OnKeyboardFocusLost(Control* control, Control* newFocus) override;

protected:
    // Whether the control manager is drawing its controls, when nothing may be invalidated.
    bool IsViewDrawing() const;
    void InvalidateView();

private:
    bool ViewHasFocus(BrickConnectSceneControl* view) const;
    void TakeRedrawRequest(BrickConnectSceneControl* view);
    void GiveBackRedrawRequest(BrickConnectSceneControl* view);

    bool wantsRedrawRequest = false;
    bool redrawRequestHeld = false;
    u32 cursor = DefaultCursor;
    bool cursorFlag;
    RefPointer<BrickConnectSceneControl> attachedView;
};

} // namespace VARO
