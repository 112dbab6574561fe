#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Modes/Mode.h"
#include "UI/ControlObserver.h"

namespace VARO {

class Refusal;
class BrickConnectSceneControl;
class LuaBrickMode;
class BrickConnectSceneManager;

// A mode that shows the building view: a toolbar strip across the top, a client area
// below it and, optionally, a side control over the left of the client area. The one
// building view lives in the brick modes' shared control, which the entered brick mode
// puts into its client area beside the side control.
class BrickMode : public Mode, public ControlObserver
{
public:
    BrickMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view);
    ~BrickMode() override;

    bool Initialize(Control* parentControl, Control* insertAfter);

    void Enter() override;
    void Exit() override;
    void FinalRelease() override;

    // Either observed control changed its rectangle: the shared control follows.
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;

    RenderControl* GetToolbarControl() const { return toolbarControl.Get(); }
    Control* GetClientControl() const { return clientControl.Get(); }
    Control* GetSideControl() const { return sideControl.Get(); }
    BrickConnectSceneControl* GetSceneControl() const { return sceneControl; }
    BrickConnectSceneManager* GetSceneManager() const;

    // Places the shared control beside the side control inside the client area.
    void Layout();

    using Control::AddObserver;
    using Control::RemoveObserver;

protected:
    void SetSideControl(Control* control) { sideControl = control; }
    // Makes the script table `globalName` this mode's "BrickMode" object and runs its
    // "Create"; false, with the reason noted for the set-up to report, when any of it fails.
    bool BindScriptObject(const char* globalName, Refusal& refusal);
    // The binding made by BindScriptObject, or null.
    LuaBrickMode* GetScriptBinding() const { return scriptBinding.Get(); }

private:
    void StopObservingControls();

    RefPointer<RenderControl> toolbarControl;
    RefPointer<Control> sideControl;
    BrickConnectSceneControl* sceneControl;
    RefPointer<Control> clientControl;
    RefPointer<LuaBrickMode> scriptBinding;
};

} // namespace VARO
