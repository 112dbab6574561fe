#pragma once

#include "Base/RefPointer.h"
#include "UI/Control.h"
#include "UI/ControlObserver.h"
#include "UI/KIVPaneToggleControl.h"
#include "UI/RenderControl.h"

namespace VARO {

class Command;

// Stands at one vertical edge of a pane with its two handles: a grip whose
// drag resizes the pane, and a tab whose click slides the pane out or back.
class KIVPaneContainerControl : public Control, public ControlObserver
{
public:
    static constexpr u32 ResizeCursor = 13;
    static constexpr u32 PointerCursor = 1;

    // The pane is not owned and outlives the container. With `trackPane` the
    // grip resizes the pane only while the pane is visible.
    KIVPaneContainerControl(ControlManager* owner, Control* servedPane, bool trackPane);
    ~KIVPaneContainerControl() override;

    void FinalRelease() override;
    // False when the skin cannot be loaded, the control cannot be created, or
    // the pane has no "SlidingHideAugmentation" (the grip then stays, without tab).
    bool Create(Control* newParent, bool rightSide, Command* command);

    RenderControl* GetGrip() const { return grip.Get(); }
    KIVPaneToggleControl* GetTab() const { return tab.Get(); }
    bool IsDragging() const { return dragging; }

    void OnMousePressed(Control* sender, const Vector2& point, int button) override;
    void OnMouseReleased(Control* sender, const Vector2& point, int button) override;
    void OnMouseMoved(Control* sender, const Vector2& point) override;
    void OnShown(Control* sender) override;
    void OnHidden(Control* sender) override;
    using Control::OnHidden;
    using Control::OnMouseMoved;
    using Control::OnMousePressed;
    using Control::OnMouseReleased;
    using Control::OnShown;

    virtual void OnControlMousePressed(Control* sender, const Vector2& point);
    virtual void OnControlMouseReleased(Control* sender, const Vector2& point);
    virtual void OnControlMouseMoved(Control* sender, const Vector2& point);
    virtual void OnControlShown(Control* sender);
    virtual void OnControlHidden(Control* sender);

private:
    void TrackGrip(bool resizing);

    RefPointer<RenderControl> grip;
    RefPointer<KIVPaneToggleControl> tab;
    Control* pane;
    bool trackingPane;
    bool dragging = false;
    Vector2 dragOffset{0.0f, 0.0f};
};

} // namespace VARO
