#pragma once

#include "Script/LuaControlAugmentation.h"
#include "UI/ControlAugmentationControlObserver.h"
#include "UI/ControlManagerObserver.h"

namespace VARO {

// Makes its control a pop-up: hidden when attached, shown in front by
// PopupChildAlign, and hidden again when the mouse leaves it (unless a
// button is held on a control inside it), when a control turns modal or
// when its "owner" is hidden. Script class "PopupAugmentation", on the
// control as "popup".
class LuaPopupAugmentation : public LuaControlAugmentation,
                             public ControlAugmentationControlObserver,
                             public ControlManagerObserver
{
public:
    static constexpr const char* AugmentationName = "popup";

    LuaPopupAugmentation();

    static void RegisterLuaClass(LuaPlus::LuaState* state);

    void FinalRelease() override;
    void OnUnbind() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;
    bool AttachToControl(Control* target, const String& augmentationName);
    void DetachFromControl();
    // Shows the pop-up in front, moved by the anchor's place in the frame.
    void PopupChildAlign(Control* frame, Control* anchor);

    void OnShown(Control* sender) override;
    void OnHidden(Control* sender) override;
    using ControlManagerObserver::OnDisconnected;
    void OnDisconnected(Control* sender) override;
    void OnManagerMouseMoved(const Vector2& rootPosition) override;
    void OnManagerMouseOverChanged(Control* oldControl, Control* newControl) override;
    void OnManagerModalControl(bool modal, Control* modalControl) override;

    Control* GetOwner() const { return owner; }

private:
    bool ContainsRootPoint(const Vector2& rootPosition) const;
    bool LiesInside(const Control* candidate) const;
    void Hide();

    Control* popupControl = nullptr;
    Control* owner = nullptr;
};

} // namespace VARO
